/*
 * Writes a document out as a version 1 scene, the format SceneBuild reads. sceneJson() walks each
 * table of the document and stores links between entries as table indices. writeSceneFile() turns
 * the result into indented text on disk. Entries that the document marks deleted are written with
 * deleted: true rather than left out, so indices in the file match the document's table indices.
 * Enum values become names from the scene:: name lists, with the same offsets the reader undoes.
 */
#include "SceneWriter.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "PathText.h"
#include "RenderContentJson.h"
#include "SceneJson.h"
#include "SceneNames.h"
#include "rhinoHost/DocumentState.h"
#include "rhinoHost/ObjectSetup.h"
#include "rhinoSdk.h"

namespace {

using nlohmann::json;

// Types 1 to 3 become names at positions 0 to 2, in type order, one for each bit that is set. Bits
// for types 1 and 3 give the first and third names.
json meshTypeList(unsigned int bits)
{
    json list = json::array();
    for (int type = 1; type <= 3; ++type)
        if (bits & rhinohost::meshTypeBit(static_cast<ON::mesh_type>(type)))
            list.push_back(scene::nameAt(scene::meshTypeNames, type - 1));
    return list;
}

json meshJson(const ON_Mesh& mesh)
{
    json out;
    json vertices = json::array();
    // Double-precision vertices are written when the mesh has them, with a flag saying so.
    // Otherwise the float vertices are used.
    if (mesh.HasDoublePrecisionVertices()) {
        for (const ON_3dPoint& p : mesh.DoublePrecisionVertices())
            vertices.push_back(toJson(p));
        out["doublePrecision"] = true;
    } else {
        for (const ON_3fPoint& p : mesh.m_V)
            vertices.push_back({p.x, p.y, p.z});
    }
    out["vertices"] = std::move(vertices);
    json faces = json::array();
    for (const ON_MeshFace& f : mesh.m_F)
        faces.push_back(f.IsTriangle() ? json{f.vi[0], f.vi[1], f.vi[2]} : json{f.vi[0], f.vi[1], f.vi[2], f.vi[3]});
    out["faces"] = std::move(faces);
    // Normals and texture coordinates are written only when the mesh has them.
    if (mesh.m_N.Count()) {
        json normals = json::array();
        for (const ON_3fVector& n : mesh.m_N)
            normals.push_back({n.x, n.y, n.z});
        out["normals"] = std::move(normals);
    }
    if (mesh.m_T.Count()) {
        json uv = json::array();
        for (const ON_2fPoint& t : mesh.m_T)
            uv.push_back({t.x, t.y});
        out["textureCoordinates"] = std::move(uv);
    }
    return out;
}

json viewportJson(const ON_Viewport& vp)
{
    json out;
    out["id"] = toJson(vp.ViewportId());
    // Projection names start at enum value 1, hence - 1.
    out["projection"] = scene::nameAt(scene::projectionNames, int(vp.Projection()) - 1);
    out["location"] = toJson(vp.CameraLocation());
    out["direction"] = toJson(vp.CameraDirection());
    out["up"] = toJson(vp.CameraUp());
    // An unset target, marked by ON_UNSET_VALUE in x, leaves the key out.
    if (vp.TargetPoint().x != ON_UNSET_VALUE)
        out["target"] = toJson(vp.TargetPoint());
    out["frustum"] = {vp.FrustumLeft(), vp.FrustumRight(), vp.FrustumBottom(), vp.FrustumTop(), vp.FrustumNear(),
                      vp.FrustumFar()};
    out["screenPort"] = {vp.ScreenPortWidth(), vp.ScreenPortHeight()};
    return out;
}

void putAttributes(json& out, const ON_3dmObjectAttributes& a)
{
    out["id"] = toJson(a.m_uuid);
    if (!a.m_name.IsEmpty())
        out["name"] = toJson(a.m_name);
    out["layer"] = a.m_layer_index;
    // material_from_parent is stored under the name at position 2. Every other source uses its
    // enum value as the position.
    const int source = a.MaterialSource() == ON::material_from_parent ? 2 : int(a.MaterialSource());
    out["materialSource"] = scene::nameAt(scene::materialSourceNames, source);
    out["material"] = a.m_material_index;
    out["visible"] = a.IsVisible();
    out["space"] = scene::nameAt(scene::spaceNames, int(a.m_space));
    out["mode"] = scene::nameAt(scene::modeNames, int(a.Mode()));
    ON_SimpleArray<int> groups;
    // Groups are written only when GetGroupList() reports any.
    if (a.GetGroupList(groups)) {
        json list = json::array();
        for (int g : groups)
            list.push_back(g);
        out["groups"] = std::move(list);
    }
    if (a.m_rendering_attributes.m_mappings.Count()) {
        json refs = json::array();
        for (const ON_MappingRef& ref : a.m_rendering_attributes.m_mappings) {
            json channels = json::array();
            for (const ON_MappingChannel& c : ref.m_mapping_channels)
                channels.push_back({{"channel", c.m_mapping_channel_id},
                                    {"mapping", toJson(c.m_mapping_id)},
                                    {"objectXform", toJson(c.m_object_xform)}});
            refs.push_back({{"plugin", toJson(ref.m_plugin_id)}, {"channels", std::move(channels)}});
        }
        out["mappings"] = std::move(refs);
    }
    json modifiers = json::array();
    // The position of each kind in this array is also the position of its name in
    // scene::modifierNames.
    const ON_UUID kinds[] = {ON_EdgeSofteningUserData::Uuid(), ON_DisplacementUserData::Uuid(),
                             ON_CurvePipingUserData::Uuid(), ON_ShutLiningUserData::Uuid(),
                             ON_ThickeningUserData::Uuid()};
    for (int k = 0; k < 5; ++k) {
        const auto* modifier = dynamic_cast<const ON_MeshModifierUserData*>(a.GetUserData(kinds[k]));
        if (!modifier)
            continue;
        json settings = json::object();
        // Setting names are turned into narrow strings to serve as JSON keys.
        for (const auto& [name, value] : modifier->Settings())
            settings[ON_String(ON_wString(name)).str()] = value;
        modifiers.push_back(
            {{"kind", scene::nameAt(scene::modifierNames, k)}, {"on", modifier->IsOn()}, {"settings", settings}});
    }
    if (!modifiers.empty())
        out["modifiers"] = std::move(modifiers);
}

json objectJson(const CRhinoObject& object, const CRhinoDoc& doc)
{
    json out;
    if (const auto* mesh = dynamic_cast<const CRhinoMeshObject*>(&object)) {
        out["kind"] = "mesh";
        out["mesh"] = meshJson(*mesh->Mesh());
    } else if (const auto* curve = dynamic_cast<const CRhinoCurveObject*>(&object)) {
        out["kind"] = "curve";
        json points = json::array();
        for (const ON_3dPoint& p : curve->Points())
            points.push_back(toJson(p));
        out["points"] = std::move(points);
    } else if (const auto* instance = CRhinoInstanceObject::Cast(&object)) {
        out["kind"] = "instance";
        const auto& table = doc.m_instance_definition_table;
        // A reference to a definition in the table is stored as its index, matching the reader's
        // definition key.
        const int definition = table.FindInstanceDefinition(instance->InstanceDefinitionId(), false);
        // A reference to a definition the document does not hold keeps the definition's id.
        if (definition >= 0)
            out["definition"] = definition;
        else
            out["definitionId"] = toJson(instance->InstanceDefinitionId());
        out["xform"] = toJson(instance->InstanceXform());
    } else {
        const ON::object_type type = object.ObjectType();
        out["kind"] = type == ON::extrusion_object ? "extrusion" : type == ON::subd_object ? "subd" : "brep";
        out["surface"] = meshJson(*rhinohost::meshing(object).surface);
    }
    putAttributes(out, object.Attributes());
    if (object.IsReference())
        out["reference"] = true;
    if (const auto selection = rhinohost::selection(object); selection != rhinohost::Selection::none)
        out["selected"] = scene::nameAt(scene::selectionNames, int(selection));
    // Meshing details are written only for objects that are neither meshes nor instances.
    if (!dynamic_cast<const CRhinoMeshObject*>(&object) && !CRhinoInstanceObject::Cast(&object)) {
        const rhinohost::MeshingSetup meshing = rhinohost::meshing(object);
        out["meshing"] = {{"meshable", meshTypeList(meshing.meshable)},
                          {"creatable", meshTypeList(meshing.creatable)},
                          {"present", meshTypeList(meshing.present)}};
    }
    const rhinohost::CustomRenderMeshSetup custom = rhinohost::customRenderMeshes(object);
    // Written only when the object has a provider. result tells a null answer apart from an empty
    // list of instances.
    if (custom.provider) {
        json instances = json::array();
        for (const auto& instance : custom.instances)
            instances.push_back({{"object", toJson(instance.objectId)},
                                 {"mesh", meshJson(*instance.mesh)},
                                 {"xform", toJson(instance.xform)}});
        out["customRenderMeshes"] = {{"result", custom.nullResult ? "null" : "instances"},
                                     {"instances", std::move(instances)}};
    }
    return out;
}

json unitsJson(const ON_UnitSystem& units)
{
    // Unset becomes "unset" and custom units become an object with meters per unit. Any other
    // system is named by its enum value as the position in scene::unitNames.
    switch (units.UnitSystem()) {
    case ON::LengthUnitSystem::Unset: return "unset";
    case ON::LengthUnitSystem::CustomUnits: return {{"metersPerUnit", units.MetersPerUnit()}};
    default: return scene::nameAt(scene::unitNames, int(units.UnitSystem()));
    }
}

} // namespace

nlohmann::json sceneJson(const CRhinoDoc& doc)
{
    json scene;
    // The reader refuses any version but 1.
    scene["rhinohostScene"] = 1;
    scene["units"] = unitsJson(doc.ModelUnits());

    json materials = json::array();
    for (int i = 0; i < doc.m_material_table.MaterialCount(); ++i) {
        const CRhinoMaterial& m = doc.m_material_table[i];
        materials.push_back({{"id", toJson(m.Id())},
                             {"name", toJson(m.Name())},
                             {"diffuse", toJson(m.Diffuse())},
                             {"emission", toJson(m.Emission())},
                             {"transparency", m.Transparency()},
                             {"reflectivity", m.Reflectivity()}});
    }
    scene["materials"] = std::move(materials);
    scene["renderContent"] = rhinoimport::writeRenderContent(doc);

    json layers = json::array();
    const auto& layerTable = doc.m_layer_table;
    for (int i = 0; i < layerTable.LayerCount(); ++i) {
        const CRhinoLayer& l = layerTable[i];
        json layer = {{"id", toJson(l.Id())},
                      {"name", toJson(l.Name())},
                      {"visible", l.IsVisible()},
                      {"modelVisible", l.ModelIsVisible()},
                      {"locked", l.IsLocked()},
                      {"material", l.RenderMaterialIndex()},
                      {"sortIndex", l.SortIndex()}};
        // Parents are stored as layer indices. Top-level layers get no parent key.
        if (ON_UuidIsNotNil(l.ParentLayerId()))
            layer["parent"] = layerTable.FindLayerFromId(l.ParentLayerId(), false);
        if (l.IsReference())
            layer["reference"] = true;
        if (l.IsDeleted())
            layer["deleted"] = true;
        layers.push_back(std::move(layer));
    }
    scene["layers"] = std::move(layers);
    scene["currentLayer"] = layerTable.CurrentLayerIndex();

    json mappings = json::array();
    for (int i = 0; i < doc.m_texture_mapping_table.TextureMappingCount(); ++i) {
        const CRhinoTextureMapping& m = doc.m_texture_mapping_table[i];
        json mapping = {{"id", toJson(m.Id())},
                        {"name", toJson(m.Name())},
                        {"type", scene::nameAt(scene::mappingTypeNames, int(m.m_type) - 1)},
                        {"capped", m.m_bCapped},
                        {"pxyz", toJson(m.m_Pxyz)},
                        {"nxyz", toJson(m.m_Nxyz)},
                        {"uvw", toJson(m.m_uvw)}};
        if (m.IsDeleted())
            mapping["deleted"] = true;
        mappings.push_back(std::move(mapping));
    }
    scene["textureMappings"] = std::move(mappings);

    json groups = json::array();
    for (int i = 0; i < doc.m_group_table.GroupCount(); ++i) {
        const CRhinoGroup& g = *doc.m_group_table[i];
        json group = {{"id", toJson(g.Id())}, {"name", toJson(g.Name())}, {"hidden", g.IsHidden()}};
        if (g.IsDeleted())
            group["deleted"] = true;
        groups.push_back(std::move(group));
    }
    scene["groups"] = std::move(groups);

    json definitions = json::array();
    const auto& definitionTable = doc.m_instance_definition_table;
    for (int i = 0; i < definitionTable.InstanceDefinitionCount(); ++i) {
        const CRhinoInstanceDefinition& d = *definitionTable[i];
        json members = json::array();
        // Only members the definition actually returns are written.
        for (int m = 0; m < d.ObjectCount(); ++m)
            if (const CRhinoObject* member = d.Object(m))
                members.push_back(objectJson(*member, doc));
        json definition = {{"id", toJson(d.Id())},
                           {"name", toJson(d.Name())},
                           {"description", toJson(d.Description())},
                           {"hidden", d.IsHidden()},
                           {"objects", std::move(members)}};
        if (d.IsDeleted())
            definition["deleted"] = true;
        definitions.push_back(std::move(definition));
    }
    scene["blockDefinitions"] = std::move(definitions);

    json objects = json::array();
    // Each object from documentObjects() is written, and deleted ones are flagged.
    for (const CRhinoObject* object : rhinohost::documentObjects(doc)) {
        json entry = objectJson(*object, doc);
        if (object->IsDeleted())
            entry["deleted"] = true;
        objects.push_back(std::move(entry));
    }
    scene["objects"] = std::move(objects);

    json lights = json::array();
    for (int i = 0; i < doc.m_light_table.LightCount(); ++i) {
        const CRhinoLight& l = doc.m_light_table[i];
        const ON_Light& light = l.Light();
        json entry = {{"id", toJson(l.Id())},
                      {"name", toJson(l.Attributes().m_name)},
                      {"layer", l.Attributes().m_layer_index},
                      {"style", scene::nameAt(scene::lightStyleNames, int(light.Style()) - 1)},
                      {"on", light.IsEnabled()},
                      {"location", toJson(light.Location())},
                      {"direction", toJson(light.Direction())},
                      {"length", toJson(light.Length())},
                      {"width", toJson(light.Width())}};
        if (l.IsDeleted())
            entry["deleted"] = true;
        lights.push_back(std::move(entry));
    }
    scene["lights"] = std::move(lights);

    json views = json::array();
    ON_SimpleArray<CRhinoView*> viewList;
    doc.GetViewList(viewList);
    // Stays -1 when no view in the list is the active one, which is written as null.
    int active = -1;
    for (int i = 0; i < viewList.Count(); ++i) {
        const CRhinoViewport& vp = viewList[i]->ActiveViewport();
        views.push_back({{"name", toJson(vp.Name())}, {"viewport", viewportJson(vp.VP())}});
        if (viewList[i] == doc.ActiveView())
            active = i;
    }
    scene["views"] = std::move(views);
    scene["activeView"] = active >= 0 ? json(active) : json(nullptr);

    json named = json::array();
    for (int i = 0; i < doc.Properties().NamedViewCount(); ++i) {
        const ON_3dmView& view = *doc.Properties().NamedView(i);
        named.push_back({{"name", toJson(view.m_name)},
                         {"id", toJson(view.m_named_view_id)},
                         {"viewport", viewportJson(view.m_vp)}});
    }
    scene["namedViews"] = std::move(named);

    // The defaults go through putAttributes(), like an object's attributes.
    ON_3dmObjectAttributes defaults;
    doc.GetDefaultObjectAttributes(defaults);
    json defaultAttributes;
    putAttributes(defaultAttributes, defaults);
    scene["defaultAttributes"] = std::move(defaultAttributes);
    scene["layerManager"] = {{"visible", rhinohost::layerManagerVisible(doc)},
                             {"selection", rhinohost::layerManagerSelection(doc)}};
    return scene;
}

void writeSceneFile(const CRhinoDoc& doc, const std::filesystem::path& file)
{
    // Indented by two spaces and ending in a newline.
    const std::string text = sceneJson(doc).dump(2) + "\n";
    // A temporary file beside the target, renamed over it once complete.
    std::filesystem::path temporary = file;
    // For example, scene.json is written first as scene.json.writing-4242. The process id keeps
    // two processes from sharing a temporary name.
    temporary += ".writing-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the check makes a failed write of the buffered text count as a failure.
        out.flush();
        if (!out) {
            std::error_code ignored;
            // The temporary file is removed so it does not linger; a failed removal is ignored.
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error(pathText(file) + ": cannot write the file");
        }
    }
    std::error_code error;
    // The rename replaces the target in one step, so a reader sees either the old text or the
    // complete new text.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // The error code is reused for the cleanup. The same message is thrown whether or not the
        // removal works.
        std::filesystem::remove(temporary, error);
        throw std::runtime_error(pathText(file) + ": cannot write the file");
    }
}
