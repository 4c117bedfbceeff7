/*
 * Builds test documents through chained calls that write through the document's editor. A call
 * that starts an item (layer, group, object or light) fills a pending slot, and the calls after it
 * change that slot. The item is added only when flush runs. Every starting call runs flush first,
 * and so do done and the lookups of objects, layers, groups and views. Between definition and
 * endDefinition, pending objects become members of the definition instead of being added.
 * renderMaterial sets the material that texture, channel and useAlphaChannel act on until the next
 * renderMaterial, and names are looked up in the document's tables, throwing invalid_argument when
 * absent.
 */
#include "DocumentBuilder.h"

#include <stdexcept>

#include "RhRdkBasicMaterial.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkBrepObject.h"
#include "rhinoSdkCurveObject.h"
#include "rhinoSdkExtrusionObject.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkSubDObject.h"

// Unit cube from 0 to 1 on each axis: six quads over 24 vertices, each side with one outward
// normal and the texture square 0 to 1.
ON_Mesh unitCube()
{
    ON_Mesh mesh;
    // Four corners per side so that each side has its own normal and texture coordinates.
    const int sides[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                                {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}},
                                {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    // Outward normals in side order: -z, +z, -y, +y, -x, +x, matching the sides at z 0, z 1, y 0,
    // y 1, x 0 and x 1.
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int s = 0; s < 6; ++s) {
        ON_MeshFace face;
        for (int c = 0; c < 4; ++c) {
            // The index is the count before appending, so side s uses vertices 4s to 4s + 3; side
            // 2 uses 8 to 11.
            face.vi[c] = mesh.m_V.Count();
            mesh.m_V.Append(ON_3fPoint(float(sides[s][c][0]), float(sides[s][c][1]), float(sides[s][c][2])));
            mesh.m_N.Append(ON_3fVector(normals[s][0], normals[s][1], normals[s][2]));
            mesh.m_T.Append(ON_2fPoint(uv[c][0], uv[c][1]));
        }
        mesh.m_F.Append(face);
    }
    return mesh;
}

ON_Mesh triangle()
{
    ON_Mesh mesh;
    mesh.m_V.Append(ON_3fPoint(0, 0, 0));
    mesh.m_V.Append(ON_3fPoint(1, 0, 0));
    mesh.m_V.Append(ON_3fPoint(0, 1, 0));
    ON_MeshFace face;
    face.vi[0] = 0;
    face.vi[1] = 1;
    // Vertex 2 repeated in the fourth slot marks the face as a triangle, as ON_MeshFace does.
    face.vi[2] = face.vi[3] = 2;
    mesh.m_F.Append(face);
    return mesh;
}

DocumentBuilder::DocumentBuilder(CRhinoDoc& doc) : m_doc(doc), m_editor(doc)
{
    // A Default layer is added only to a document with no layers, so startObject and light have a
    // current layer index to use.
    if (m_doc.m_layer_table.LayerCount() == 0) {
        ON_Layer layer;
        layer.SetName(L"Default");
        m_editor.addLayer(layer);
    }
}

void DocumentBuilder::flushObject()
{
    if (!m_object)
        return;
    // The slot is emptied before adding, so the pending item is added at most once.
    PendingObject pending = std::move(*m_object);
    m_object.reset();
    // Lights take this branch even inside a definition, so they are never definition members.
    if (pending.light) {
        CRhinoLight& light = m_editor.addLight(*pending.light, pending.attributes);
        m_objectIds[pending.attributes.m_name.str()] = light.Id();
        // A deleted item is added and then deleted, not left out.
        if (pending.deleted)
            m_editor.deleteObject(light);
        return;
    }
    if (m_definition) {
        // Inside a definition the member is not added to the document; its name maps to the uuid
        // startObject gave it.
        m_objectIds[pending.attributes.m_name.str()] = pending.attributes.m_uuid;
        m_definition->members.push_back({std::move(pending.object), pending.attributes});
        return;
    }
    CRhinoObject& added = m_editor.addObject(std::move(pending.object), pending.attributes);
    m_objectIds[pending.attributes.m_name.str()] = added.Id();
    if (pending.deleted)
        m_editor.deleteObject(added);
}

void DocumentBuilder::flush()
{
    // The object first, then the layer, then the group; each slot holds at most one item.
    flushObject();
    if (m_layer) {
        m_editor.addLayer(m_layer->layer, m_layer->reference);
        m_layer.reset();
    }
    if (m_group) {
        m_editor.addGroup(*m_group);
        m_group.reset();
    }
}

CRhinoDoc& DocumentBuilder::done()
{
    flush();
    // Members of an unclosed definition would never reach the document.
    if (m_definition)
        throw std::logic_error("definition(...) without endDefinition()");
    return m_doc;
}

// ---- tables

DocumentBuilder& DocumentBuilder::layer(const std::wstring& name, const std::wstring& parent)
{
    // Flushing first lets a parent named here be the layer that was pending just before.
    flush();
    PendingLayer pending;
    pending.layer.SetName(name.c_str());
    if (!parent.empty())
        pending.layer.SetParentLayerId(m_doc.m_layer_table[layerIndex(parent)].Id());
    m_layer = pending;
    return *this;
}

DocumentBuilder& DocumentBuilder::invisible()
{
    // This and the next four calls change the pending layer; value() throws bad_optional_access
    // when none is pending, for example after an object call.
    m_layer.value().layer.SetVisible(false);
    return *this;
}

DocumentBuilder& DocumentBuilder::modelInvisible()
{
    m_layer.value().layer.SetModelVisible(false);
    return *this;
}

DocumentBuilder& DocumentBuilder::referenceLayer()
{
    m_layer.value().reference = true;
    return *this;
}

DocumentBuilder& DocumentBuilder::layerMaterial(const std::wstring& material)
{
    // Looked up by name at once, so the material must be added before this call.
    const int index = materialIndex(material);
    m_layer.value().layer.SetRenderMaterialIndex(index);
    return *this;
}

DocumentBuilder& DocumentBuilder::sortIndex(int index)
{
    m_layer.value().layer.SetSortIndex(index);
    return *this;
}

// A table material only, with no render content; the current render material is left as it was.
DocumentBuilder& DocumentBuilder::material(const std::wstring& name, const ON_Color& diffuse)
{
    flush();
    ON_Material material;
    material.SetName(name.c_str());
    material.SetDiffuse(diffuse);
    m_editor.addMaterial(material);
    return *this;
}

DocumentBuilder& DocumentBuilder::renderMaterial(const std::wstring& name, RenderMaterialKind kind,
                                                 const ON_Color& diffuse)
{
    flush();
    m_renderMaterial.reset();
    std::shared_ptr<CRhRdkMaterial> content;
    switch (kind) {
    case RenderMaterialKind::basic: {
        auto basic = std::make_shared<CRhRdkBasicMaterial>();
        basic->SetDiffuseColor(diffuse);
        content = basic;
        break;
    }
    case RenderMaterialKind::physicallyBased: content = std::make_shared<CRhRdkPhysicallyBasedMaterial>(); break;
    case RenderMaterialKind::plain: content = std::make_shared<CRhRdkPlainMaterial>(); break;
    }
    // A new instance id, which the table entry below points to, so both forms share the name.
    content->SetInstanceId(ON_CreateUuid());
    content->SetInstanceName(name.c_str());
    rhinohost::RenderContentAccess::attachMaterial(m_doc, content);
    m_renderMaterial = content;

    // The table entry has the same name and diffuse colour; for the physically based and plain
    // kinds the colour reaches only this entry.
    ON_Material material;
    material.SetName(name.c_str());
    material.SetDiffuse(diffuse);
    material.SetRdkMaterialInstanceId(content->InstanceId());
    m_editor.addMaterial(material);
    return *this;
}

DocumentBuilder& DocumentBuilder::texture(CRhRdkMaterial::ChildSlotUsage usage, const TextureSetup& setup)
{
    if (!m_renderMaterial)
        throw std::logic_error("texture(...) without renderMaterial(...)");
    // A new texture with its own id for each call.
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetInstanceId(ON_CreateUuid());
    texture->SetFilename(setup.file.c_str());
    texture->SetProjectionMode(setup.projection);
    texture->SetMappingChannel(setup.mappingChannel);
    texture->SetLocalMappingTransform(setup.localMapping);
    m_renderMaterial->SetTextureForUsage(usage, texture);
    return *this;
}

DocumentBuilder& DocumentBuilder::channel(CRhRdkMaterial::ChildSlotUsage usage, bool on, double amount)
{
    if (!m_renderMaterial)
        throw std::logic_error("channel(...) without renderMaterial(...)");
    CRhRdkContent::TextureChannelInfo info;
    info.m_bOn = on;
    info.m_dAmount = amount;
    // Channel info is keyed by the slot usage as an unsigned number.
    m_renderMaterial->SetTextureChannelInfo(static_cast<unsigned int>(usage), info);
    return *this;
}

DocumentBuilder& DocumentBuilder::useAlphaChannel(bool use)
{
    if (!m_renderMaterial)
        throw std::logic_error("useAlphaChannel(...) without renderMaterial(...)");
    // The field goes on the material itself, not on a texture.
    m_renderMaterial->Fields().SetValue(L"use-alpha-channel", CRhRdkVariant(use));
    return *this;
}

DocumentBuilder& DocumentBuilder::group(const std::wstring& name)
{
    flush();
    ON_Group group;
    group.SetName(name.c_str());
    m_group = group;
    return *this;
}

DocumentBuilder& DocumentBuilder::hiddenGroup()
{
    // value() throws when no group is pending.
    m_group.value().SetHidden(true);
    return *this;
}

DocumentBuilder& DocumentBuilder::mapping(const std::wstring& name, const std::string& type)
{
    flush();
    ON_TextureMapping mapping;
    mapping.SetName(name.c_str());
    const ON_3dVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Box and sphere centre on (0.5, 0.5, 0.5), the middle of unitCube; a type other than plane,
    // box or sphere gives the cylinder.
    if (type == "plane")
        mapping.SetPlaneMapping(ON_3dPoint::Origin, x, y, 1, 1, 1);
    else if (type == "box")
        mapping.SetBoxMapping(ON_3dPoint(0.5, 0.5, 0.5), x, y, 0.5, 0.5, 0.5);
    else if (type == "sphere")
        mapping.SetSphereMapping(ON_3dPoint(0.5, 0.5, 0.5), 1.0);
    else
        mapping.SetCylinderMapping(ON_3dPoint(0.5, 0.5, 0.0), z, 1.0, 1.0, true);
    m_editor.addTextureMapping(mapping);
    return *this;
}

// ---- objects

DocumentBuilder& DocumentBuilder::startObject(std::unique_ptr<CRhinoObject> object, const std::wstring& name)
{
    flush();
    PendingObject pending;
    pending.object = std::move(object);
    pending.attributes.m_name = ON_wString(name);
    // The current layer until on() changes it.
    pending.attributes.m_layer_index = m_doc.m_layer_table.CurrentLayerIndex();
    // Members get their ids here, as the editor adds them with their definition.
    if (m_definition)
        pending.attributes.m_uuid = ON_CreateUuid();
    m_object = std::move(pending);
    return *this;
}

// Throws bad_optional_access when no object or light is pending, so each modifier must follow an
// object or light call.
DocumentBuilder::PendingObject& DocumentBuilder::pendingObject() { return m_object.value(); }

DocumentBuilder& DocumentBuilder::mesh(const std::wstring& name, const ON_Mesh& mesh)
{
    return startObject(std::make_unique<CRhinoMeshObject>(mesh), name);
}

DocumentBuilder& DocumentBuilder::brep(const std::wstring& name, const ON_Mesh& tessellation)
{
    return startObject(std::make_unique<CRhinoBrepObject>(tessellation), name);
}

DocumentBuilder& DocumentBuilder::extrusion(const std::wstring& name)
{
    // Extrusions and SubDs are both built from the unit cube.
    return startObject(std::make_unique<CRhinoExtrusionObject>(unitCube()), name);
}

DocumentBuilder& DocumentBuilder::subd(const std::wstring& name)
{
    return startObject(std::make_unique<CRhinoSubDObject>(unitCube()), name);
}

DocumentBuilder& DocumentBuilder::curve(const std::wstring& name)
{
    ON_SimpleArray<ON_3dPoint> points;
    points.Append(ON_3dPoint(0, 0, 0));
    points.Append(ON_3dPoint(1, 2, 3));
    // A curve through two points, (0, 0, 0) and (1, 2, 3).
    return startObject(std::make_unique<CRhinoCurveObject>(points), name);
}

DocumentBuilder& DocumentBuilder::instance(const std::wstring& name, const std::wstring& definition,
                                           const ON_Xform& xform)
{
    // Definitions enter the table at endDefinition, so the named one must already be ended.
    const ON_UUID id = m_doc.m_instance_definition_table[definitionIndex(definition)]->Id();
    return startObject(std::make_unique<CRhinoInstanceObject>(id, xform), name);
}

DocumentBuilder& DocumentBuilder::definition(const std::wstring& name)
{
    flush();
    // Objects started until endDefinition become members of this definition.
    m_definition = PendingDefinition{name, {}};
    return *this;
}

DocumentBuilder& DocumentBuilder::endDefinition()
{
    flush();
    // value() throws when no definition is open.
    PendingDefinition pending = std::move(m_definition.value());
    m_definition.reset();
    ON_InstanceDefinition definition;
    definition.SetName(pending.name.c_str());
    // The members keep the ids startObject made, which object() and m_objectIds rely on.
    m_editor.addInstanceDefinition(definition, std::move(pending.members));
    return *this;
}

DocumentBuilder& DocumentBuilder::light(const std::wstring& name, ON::light_style style)
{
    flush();
    PendingObject pending;
    ON_Light light;
    light.SetStyle(style);
    // The same placement for every style: at (1, 2, 3), facing -z, with length along x and width
    // along y.
    light.SetLocation(ON_3dPoint(1, 2, 3));
    light.SetDirection(ON_3dVector(0, 0, -1));
    light.SetLength(ON_3dVector(2, 0, 0));
    light.SetWidth(ON_3dVector(0, 1, 0));
    pending.light = light;
    pending.attributes.m_name = ON_wString(name);
    pending.attributes.m_layer_index = m_doc.m_layer_table.CurrentLayerIndex();
    m_object = std::move(pending);
    return *this;
}

DocumentBuilder& DocumentBuilder::on(const std::wstring& layer)
{
    // findLayer, unlike layerIndex, does not flush, so the object stays pending while it is
    // changed.
    pendingObject().attributes.m_layer_index = findLayer(layer);
    return *this;
}

DocumentBuilder& DocumentBuilder::withMaterial(const std::wstring& material)
{
    // Source and index are both set; the material must already be in the table.
    pendingObject().attributes.SetMaterialSource(ON::material_from_object);
    pendingObject().attributes.m_material_index = materialIndex(material);
    return *this;
}

DocumentBuilder& DocumentBuilder::materialFromParent()
{
    pendingObject().attributes.SetMaterialSource(ON::material_from_parent);
    return *this;
}

DocumentBuilder& DocumentBuilder::inGroup(const std::wstring& group)
{
    // findGroup does not flush, so a group still pending cannot be named here.
    pendingObject().attributes.AddToGroup(findGroup(group));
    return *this;
}

DocumentBuilder& DocumentBuilder::hidden()
{
    pendingObject().attributes.SetVisible(false);
    return *this;
}

DocumentBuilder& DocumentBuilder::locked()
{
    pendingObject().attributes.SetMode(ON::locked_object);
    return *this;
}

DocumentBuilder& DocumentBuilder::space(ON::active_space space)
{
    pendingObject().attributes.m_space = space;
    return *this;
}

DocumentBuilder& DocumentBuilder::reference()
{
    rhinohost::setReference(*pendingObject().object, true);
    return *this;
}

DocumentBuilder& DocumentBuilder::selected(rhinohost::Selection selection)
{
    rhinohost::setSelection(*pendingObject().object, selection);
    return *this;
}

DocumentBuilder& DocumentBuilder::deleted()
{
    // Read by flushObject, which deletes the object right after adding it.
    pendingObject().deleted = true;
    return *this;
}

DocumentBuilder& DocumentBuilder::mapped(const ON_UUID& plugIn, int channel, const std::wstring& mapping,
                                         const ON_Xform& objectXform)
{
    // The mapping must already have been added by mapping(); it is found by name.
    pendingObject().attributes.m_rendering_attributes.AddMappingChannel(plugIn, channel, mappingId(mapping),
                                                                        objectXform);
    return *this;
}

DocumentBuilder& DocumentBuilder::edgeSoftening(double softening)
{
    auto modifier = std::make_unique<ON_EdgeSofteningUserData>();
    modifier->SetSetting(L"softening", softening);
    pendingObject().attributes.AttachUserData(std::move(modifier));
    return *this;
}

DocumentBuilder& DocumentBuilder::meshing(unsigned int meshable, unsigned int creatable, unsigned int present)
{
    // Reads the object's setup and changes only the three counts, keeping its pieces.
    rhinohost::MeshingSetup setup = rhinohost::meshing(*pendingObject().object);
    setup.meshable = meshable;
    setup.creatable = creatable;
    setup.present = present;
    rhinohost::setMeshing(*pendingObject().object, setup);
    return *this;
}

DocumentBuilder& DocumentBuilder::customMeshes(const rhinohost::CustomRenderMeshSetup& setup)
{
    rhinohost::setCustomRenderMeshes(*pendingObject().object, setup);
    return *this;
}

DocumentBuilder& DocumentBuilder::pieces(const std::vector<ON_Mesh>& meshes)
{
    CRhinoObject& object = *pendingObject().object;
    rhinohost::MeshingSetup setup = rhinohost::meshing(object);
    const unsigned int present = setup.present;
    setup.pieces.clear();
    for (const ON_Mesh& mesh : meshes)
        setup.pieces.push_back(std::make_shared<const ON_Mesh>(mesh));
    // Meshes already made are made again, from the pieces.
    setup.present = 0;
    rhinohost::setMeshing(object, setup);
    // The old present value is restored in a second call, now over the new pieces.
    setup.present = present;
    rhinohost::setMeshing(object, setup);
    return *this;
}

DocumentBuilder& DocumentBuilder::componentMaterial(int component, const std::wstring& material)
{
    ON_3dmObjectAttributes& attributes = pendingObject().attributes;
    // The document records component materials by object id while the object is still pending, so
    // an id is made here if there is none.
    if (ON_UuidIsNil(attributes.m_uuid))
        attributes.m_uuid = ON_CreateUuid();
    rhinohost::RenderContentAccess::setComponentMaterial(m_doc, attributes.m_uuid,
                                                         ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::mesh_face, component),
                                                         rdkMaterial(material).InstanceId());
    return *this;
}

DocumentBuilder& DocumentBuilder::attributes(const std::function<void(ON_3dmObjectAttributes&)>& change)
{
    change(pendingObject().attributes);
    return *this;
}

// ---- views

namespace {

ON_Viewport viewportOf(ON::view_projection projection)
{
    // Each view looks from (10, -20, 5) toward the origin with z up; only parallel and two-point
    // perspective set their frustums here.
    ON_Viewport vp;
    vp.SetProjection(projection);
    vp.SetCameraLocation(ON_3dPoint(10, -20, 5));
    vp.SetCameraDirection(ON_3dVector(-10, 20, -5));
    vp.SetCameraUp(ON_3dVector(0, 0, 1));
    vp.SetTargetPoint(ON_3dPoint(0, 0, 0));
    if (projection == ON::parallel_view)
        vp.SetFrustum(-10, 10, -5, 5, 0.5, 100);
    else if (projection == ON::two_point_perspective_view)
        vp.SetFrustum(-0.05, 0.05, -0.02, 0.04, 0.1, 1000);
    return vp;
}

} // namespace

DocumentBuilder& DocumentBuilder::view(const std::wstring& name, ON::view_projection projection, bool active)
{
    flush();
    CRhinoView& view = m_editor.addView(name.c_str(), viewportOf(projection));
    // Only a view added with active true becomes the active view.
    if (active)
        m_editor.setActiveView(&view);
    return *this;
}

DocumentBuilder& DocumentBuilder::namedView(const std::wstring& name, ON::view_projection projection)
{
    flush();
    ON_3dmView view;
    view.m_name = ON_wString(name);
    view.m_named_view_id = ON_CreateUuid();
    view.m_vp = viewportOf(projection);
    m_editor.addNamedView(view);
    return *this;
}

DocumentBuilder& DocumentBuilder::units(const ON_UnitSystem& units)
{
    flush();
    m_editor.setModelUnits(units);
    return *this;
}

// ---- lookups

const CRhinoObject& DocumentBuilder::object(const std::wstring& name)
{
    flush();
    const auto it = m_objectIds.find(name);
    // A name never recorded and a recorded id the document no longer finds both throw.
    const CRhinoObject* found = it == m_objectIds.end() ? nullptr : m_doc.LookupObject(it->second);
    if (!found)
        throw std::invalid_argument("no object named " + ON_String(ON_wString(name)).str());
    return *found;
}

int DocumentBuilder::layerIndex(const std::wstring& name)
{
    flush();
    return findLayer(name);
}

int DocumentBuilder::findLayer(const std::wstring& name) const
{
    const int index = m_doc.m_layer_table.FindLayerFromName(name.c_str(), false);
    if (index < 0)
        throw std::invalid_argument("no layer named " + ON_String(ON_wString(name)).str());
    return index;
}

int DocumentBuilder::groupIndex(const std::wstring& name)
{
    flush();
    return findGroup(name);
}

int DocumentBuilder::findGroup(const std::wstring& name) const
{
    const int index = m_doc.m_group_table.FindGroup(name.c_str(), false);
    if (index < 0)
        throw std::invalid_argument("no group named " + ON_String(ON_wString(name)).str());
    return index;
}

int DocumentBuilder::materialIndex(const std::wstring& name)
{
    // No flush: material() and renderMaterial() add to the table at once, and a pending object
    // must stay pending for withMaterial.
    const int index = m_doc.m_material_table.FindMaterial(name.c_str(), false);
    if (index < 0)
        throw std::invalid_argument("no material named " + ON_String(ON_wString(name)).str());
    return index;
}

const CRhRdkMaterial& DocumentBuilder::rdkMaterial(const std::wstring& name)
{
    // Goes from the table entry's instance id to the render content; the dynamic_cast refuses a
    // content that is not a material.
    const ON_UUID id = m_doc.m_material_table[materialIndex(name)].RdkMaterialInstanceId();
    const auto* material = dynamic_cast<const CRhRdkMaterial*>(RhRdkFindContentInstance(&m_doc, id));
    if (!material)
        throw std::invalid_argument("no render material named " + ON_String(ON_wString(name)).str());
    return *material;
}

int DocumentBuilder::definitionIndex(const std::wstring& name)
{
    const int index = m_doc.m_instance_definition_table.FindInstanceDefinition(name.c_str(), false);
    if (index < 0)
        throw std::invalid_argument("no block definition named " + ON_String(ON_wString(name)).str());
    return index;
}

ON_UUID DocumentBuilder::mappingId(const std::wstring& name)
{
    const auto& table = m_doc.m_texture_mapping_table;
    // A linear search by name; the first mapping with that name wins.
    for (int i = 0; i < table.TextureMappingCount(); ++i)
        if (table[i].Name() == ON_wString(name))
            return table[i].Id();
    throw std::invalid_argument("no texture mapping named " + ON_String(ON_wString(name)).str());
}

CRhinoView& DocumentBuilder::viewNamed(const std::wstring& name)
{
    flush();
    ON_SimpleArray<CRhinoView*> views;
    m_doc.GetViewList(views);
    // Matched on the active viewport's name; the first view with that name is returned.
    for (CRhinoView* view : views)
        if (view->ActiveViewport().Name() == ON_wString(name))
            return *view;
    throw std::invalid_argument("no view named " + ON_String(ON_wString(name)).str());
}
