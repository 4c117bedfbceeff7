/*
 * Turns the scene's node tree into a tree of layers and its meshes into objects. The constructor
 * converts each scene mesh once and gathers camera and light names. importAll then counts how many
 * node slots place each mesh, and walks the tree. On that walk it makes a layer for each node that
 * has a mesh, shares a name with a camera or light, or has such a node below it. A mesh placed by
 * more than one slot becomes one block definition, made on first use, plus block references. A
 * mesh placed once is copied into world coordinates.
 */
#include "NodeImporter.h"

#include "meshConversion.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLayerTable.h"
#include "rhinoSdkMeshObject.h"

namespace rhinoimport {

namespace {

// Object names pass an empty fallback, so nodes without a name give unnamed objects, while layers
// get "Node".
std::wstring nodeName(const aiNode* node, const wchar_t* fallback)
{
    std::wstring name = wideText(node->mName);
    return name.empty() ? std::wstring(fallback) : name;
}

} // namespace

NodeImporter::NodeImporter(ImportContext& context) : m_context(context)
{
    const aiScene& scene = context.scene;
    // m_meshUses and m_meshes follow the scene's mesh indexing. A null scene mesh, or one
    // convertMesh rejects, leaves a null slot that placeMesh skips.
    m_meshUses.assign(scene.mNumMeshes, 0);
    m_meshes.resize(scene.mNumMeshes);
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
        if (scene.mMeshes[i])
            m_meshes[i] = convertMesh(*scene.mMeshes[i]);
    // Camera and light names let holdsContent keep nodes that carry only a camera or light, which
    // importCameras and importLights later find by name.
    for (unsigned int i = 0; i < scene.mNumCameras; ++i)
        if (scene.mCameras[i])
            m_contentNames.insert(wideText(scene.mCameras[i]->mName));
    for (unsigned int i = 0; i < scene.mNumLights; ++i)
        if (scene.mLights[i])
            m_contentNames.insert(wideText(scene.mLights[i]->mName));
}

void NodeImporter::importAll()
{
    const aiNode* root = m_context.scene.mRootNode;
    if (!root)
        return;
    // Uses are counted over the whole tree before any mesh is placed, because placeMesh chooses
    // between a copy and a block reference from the final count. The root's parent layer of -1
    // makes addLayer name it after the file.
    countUses(root, 0);
    importNode(root, -1, 0);
}

void NodeImporter::countUses(const aiNode* node, int depth)
{
    // Same depth limit as importNode, so the counts cover exactly the nodes that can be placed.
    if (depth > kMaxNodeDepth)
        return;
    // Out-of-range mesh indices are not counted. A node that lists one mesh twice counts it twice,
    // so that mesh becomes a block.
    for (unsigned int i = 0; i < node->mNumMeshes; ++i)
        if (node->mMeshes[i] < m_meshUses.size())
            ++m_meshUses[node->mMeshes[i]];
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        if (node->mChildren[i])
            countUses(node->mChildren[i], depth + 1);
}

bool NodeImporter::holdsContent(const aiNode* node, int depth)
{
    // Memoised per node, so asking about each node on the way down does not re-walk every subtree.
    if (const auto it = m_content.find(node); it != m_content.end())
        return it->second;
    // The name test compares strings only. Children are searched only while depth is below
    // kMaxNodeDepth.
    bool content = node->mNumMeshes > 0 || m_contentNames.count(wideText(node->mName)) > 0;
    for (unsigned int i = 0; i < node->mNumChildren && depth < kMaxNodeDepth; ++i)
        if (node->mChildren[i] && holdsContent(node->mChildren[i], depth + 1))
            content = true;
    m_content[node] = content;
    return content;
}

void NodeImporter::importNode(const aiNode* node, int parentLayer, int depth)
{
    if (depth > kMaxNodeDepth) {
        // Each cut-off child warns on its own, so a wide tree past the limit adds several
        // warnings.
        m_context.warnings.push_back("node tree deeper than " + std::to_string(kMaxNodeDepth) + " levels cut off");
        return;
    }
    // Nodes with nothing to show below them make no layer.
    if (depth > 0 && !holdsContent(node, depth))
        return;
    // The root always gets a layer even when nothing lies below it, so definitionFor and
    // importLights can fall back to the root's layer.
    const int layer = addLayer(node, parentLayer);
    // nodeLayers is filled in visiting order; definitionFor and importLights read it back through
    // context.layerOf.
    m_context.nodeLayers.emplace_back(node, layer);
    if (node->mNumMeshes > 0) {
        // One global transform serves every mesh slot of the node.
        const ON_Xform xform = globalTransform(m_context, node);
        for (unsigned int i = 0; i < node->mNumMeshes; ++i)
            placeMesh(node, node->mMeshes[i], layer, xform);
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        if (node->mChildren[i])
            importNode(node->mChildren[i], layer, depth + 1);
}

int NodeImporter::addLayer(const aiNode* node, int parentLayer)
{
    const CRhinoLayerTable& table = m_context.editor.document().m_layer_table;
    // The top layer takes the file's stem, e.g. "chair" for chair.glb; deeper layers take the
    // node's name or "Node".
    const std::wstring base = parentLayer < 0 ? widePath(m_context.modelFile.stem()) : nodeName(node, L"Node");
    const ON_UUID parentId = parentLayer < 0 ? ON_nil_uuid : table[parentLayer].Id();
    // Sibling layers get distinct names.
    std::wstring name = base;
    // Each candidate name is checked against every layer, but only layers with the same parent
    // clash. A second unnamed sibling becomes "Node (2)", a third "Node (3)".
    for (int n = 2;; ++n) {
        bool taken = false;
        for (int i = 0; i < table.LayerCount() && !taken; ++i)
            taken = table[i].ParentLayerId() == parentId && table[i].Name() == name.c_str();
        if (!taken)
            break;
        name = base + L" (" + std::to_wstring(n) + L")";
    }
    ON_Layer layer;
    layer.SetName(name.c_str());
    layer.SetParentLayerId(parentId);
    return m_context.editor.addLayer(layer);
}

ON_3dmObjectAttributes NodeImporter::attributesFor(const aiNode* node, int layer, unsigned int meshIndex) const
{
    ON_3dmObjectAttributes attributes;
    attributes.m_name = ON_wString(nodeName(node, L"").c_str());
    attributes.m_layer_index = layer;
    const aiMesh* mesh = m_context.scene.mMeshes[meshIndex];
    const unsigned int material = mesh ? mesh->mMaterialIndex : 0;
    // A material with no document material (index past the table, or a negative entry) leaves the
    // default material source.
    if (material < m_context.materialIndices.size() && m_context.materialIndices[material] >= 0) {
        attributes.SetMaterialSource(ON::material_from_object);
        attributes.m_material_index = m_context.materialIndices[material];
    }
    return attributes;
}

void NodeImporter::placeMesh(const aiNode* node, unsigned int meshIndex, int layer, const ON_Xform& xform)
{
    // Meshes without convertible faces are dropped here without a warning.
    if (meshIndex >= m_meshes.size() || !m_meshes[meshIndex])
        return;
    const ON_Mesh& mesh = *m_meshes[meshIndex];
    // The model box grows on both paths, from the mesh's box moved by the node's transform;
    // addModelView frames this box.
    ON_BoundingBox box = mesh.BoundingBox();
    box.Transform(xform);
    m_context.modelBox.Union(box);
    // A mesh listed by three nodes gets one definition and three references, each with its own
    // node's transform and attributes.
    if (m_meshUses[meshIndex] > 1) {
        const ON_UUID definition = definitionFor(meshIndex);
        ON_3dmObjectAttributes attributes = attributesFor(node, layer, meshIndex);
        m_context.editor.addObject(std::make_unique<CRhinoInstanceObject>(definition, xform), attributes);
        return;
    }
    // The converted mesh is shared and const, so a single use is copied before it is transformed.
    ON_Mesh placed(mesh);
    placed.Transform(xform);
    m_context.editor.addObject(std::make_unique<CRhinoMeshObject>(placed), attributesFor(node, layer, meshIndex));
}

ON_UUID NodeImporter::definitionFor(unsigned int meshIndex)
{
    // Cached per mesh index, so every reference to a mesh shares one definition.
    if (const auto it = m_definitions.find(meshIndex); it != m_definitions.end())
        return it->second;
    const aiMesh* source = m_context.scene.mMeshes[meshIndex];
    std::wstring base = wideText(source->mName);
    // An unnamed mesh at index 4 becomes "Mesh 5". A name already used by another definition here
    // becomes e.g. "Wheel (2)".
    if (base.empty())
        base = L"Mesh " + std::to_wstring(meshIndex + 1);
    std::wstring name = base;
    for (int n = 2; !m_definitionNames.insert(name).second; ++n)
        name = base + L" (" + std::to_wstring(n) + L")";

    ON_InstanceDefinition definition;
    definition.SetId(ON_CreateUuid());
    definition.SetName(name.c_str());
    std::vector<rhinohost::NewObject> members(1);
    // The member keeps the mesh's own coordinates; each reference supplies the transform.
    members[0].object = std::make_unique<CRhinoMeshObject>(*m_meshes[meshIndex]);
    // The member goes on the root node's layer. Its name becomes the base name, without any "(n)"
    // suffix.
    members[0].attributes = attributesFor(m_context.scene.mRootNode, m_context.layerOf(m_context.scene.mRootNode),
                                          meshIndex);
    members[0].attributes.m_name = ON_wString(base.c_str());
    m_context.editor.addInstanceDefinition(definition, std::move(members));
    m_definitions[meshIndex] = definition.Id();
    return definition.Id();
}

} // namespace rhinoimport
