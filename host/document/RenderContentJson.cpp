/*
 * Converts RDK render contents, and the render parts of a document's material table, to and from
 * JSON. It also reads a whole "renderContent" section into a document. Writing recurses through
 * content trees and collects table extras, component materials, found files and search folders.
 * Reading mirrors each key through JsonNode, whose checks report problems as SceneError with the
 * value's path; the public wrappers rethrow these as RenderContentError. Entries are applied in
 * order, so those applied before a failure remain.
 */
#include "RenderContentJson.h"

#include <limits>

#include "RhRdkBasicMaterial.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "RhRdkTexture.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkDoc.h"

namespace rhinoimport {

using json = nlohmann::json;

namespace {

std::string utf8(const ON_wString& text) { return ON_String(text).str(); }
ON_wString wide(const JsonNode& text) { return ON_wString(text.string().c_str()); }
std::string uuidText(const ON_UUID& id) { return utf8(CRhRdkUuid(id).String(36)); }

// Byte colours are written as three numbers and float colours as four, alpha last. color8 and
// color4 accept exactly these lengths.
json colorJson(const ON_Color& c) { return json::array({c.Red(), c.Green(), c.Blue()}); }
json colorJson(const ON_4fColor& c) { return json::array({c.Red(), c.Green(), c.Blue(), c.Alpha()}); }

ON_Color color8(const JsonNode& j)
{
    // A list of any other length is refused before j.color() reads it.
    if (j.size() != 3)
        j.fail("must be [red, green, blue]");
    return j.color();
}

ON_4fColor color4(const JsonNode& j)
{
    if (j.size() != 4)
        j.fail("must be [red, green, blue, alpha], four numbers");
    return ON_4fColor(float(j.at(size_t(0)).number()), float(j.at(size_t(1)).number()),
                      float(j.at(size_t(2)).number()), float(j.at(size_t(3)).number()));
}

// Texture channel usages are bit masks that may use every bit of an unsigned int.
unsigned int usageOf(const JsonNode& j)
{
    const json& value = j.json();
    // The range is checked on a long long before the cast. 4294967295 passes, while -1, 4294967296
    // and 1.5 fail.
    if (!value.is_number_integer() || value.get<long long>() < 0 ||
        value.get<long long>() > std::numeric_limits<unsigned int>::max())
        j.fail("must be a whole number from 0 to " + std::to_string(std::numeric_limits<unsigned int>::max()));
    return static_cast<unsigned int>(value.get<long long>());
}

json xformJson(const ON_Xform& x)
{
    // Writes sixteen numbers flat, row by row. xformOf reads the same order, so index 6 returns to
    // row 1, column 2.
    json rows = json::array();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows.push_back(x.m_xform[i][j]);
    return rows;
}

ON_Xform xformOf(const JsonNode& j)
{
    if (j.size() != 16)
        j.fail("a transform is 16 numbers, row by row");
    ON_Xform x;
    for (size_t i = 0; i < 16; ++i)
        x.m_xform[i / 4][i % 4] = j.at(i).number();
    return x;
}

json pbrJson(const ON_PhysicallyBasedMaterial& p)
{
    return {{"baseColor", colorJson(p.BaseColor())}, {"emission", colorJson(p.Emission())},
            {"opacity", p.Opacity()},                {"opacityIor", p.OpacityIOR()},
            {"roughness", p.Roughness()},            {"metallic", p.Metallic()},
            {"specular", p.Specular()}};
}

void readPbr(const JsonNode& j, ON_PhysicallyBasedMaterial& p)
{
    // All seven keys are required; a missing one fails with its path.
    p.SetBaseColor(color4(j.at("baseColor")));
    p.SetEmission(color4(j.at("emission")));
    p.SetOpacity(j.at("opacity").number());
    p.SetOpacityIOR(j.at("opacityIor").number());
    p.SetRoughness(j.at("roughness").number());
    p.SetMetallic(j.at("metallic").number());
    p.SetSpecular(j.at("specular").number());
}

// A name's position equals its ON_Texture::TYPE value in both directions: texturesJson indexes by
// the type, and textureType casts the found index back. Reordering the list changes what files
// mean.
const char* const textureTypeNames[] = {"none",      "bitmap",   "bump",      "transparency", "emap",  "metallic",
                                        "specular",  "roughness", "emission", "ambientOcclusion", "alpha"};

json texturesJson(const ON_Material& m)
{
    json list = json::array();
    for (const ON_Texture& t : m.m_textures)
        list.push_back({{"file", utf8(t.m_image_file_reference.FullPath())},
                        {"type", textureTypeNames[static_cast<unsigned int>(t.m_type)]},
                        {"on", t.m_bOn},
                        {"mappingChannel", t.m_mapping_channel_id},
                        {"uvw", xformJson(t.m_uvw)}});
    return list;
}

ON_Texture::TYPE textureType(const JsonNode& j)
{
    const std::string name = j.string();
    for (unsigned int i = 0; i < std::size(textureTypeNames); ++i)
        if (name == textureTypeNames[i])
            return static_cast<ON_Texture::TYPE>(i);
    // An unknown name ends in fail, with no value returned.
    j.fail("unknown texture type \"" + name + "\"");
}

// The settings of the material-table form that the scene's "materials" entries do not carry.
json materialExtrasJson(const ON_Material& m)
{
    // Only the extras are written here. Name, diffuse, emission, transparency and reflectivity are
    // written by the caller.
    json j = {{"rdkMaterial", uuidText(m.RdkMaterialInstanceId())},
              {"transparentColor", colorJson(m.TransparentColor())},
              {"reflectionColor", colorJson(m.ReflectionColor())},
              {"reflectionGlossiness", m.m_reflection_glossiness},
              {"fresnelIndexOfRefraction", m.m_fresnel_index_of_refraction},
              {"diffuseAlphaTransparency", m.UseDiffuseTextureAlphaForObjectTransparencyTexture()},
              {"textures", texturesJson(m)}};
    if (const auto pbr = m.PhysicallyBased())
        j["physicallyBased"] = pbrJson(*pbr);
    return j;
}

void readMaterialExtras(const JsonNode& j, ON_Material& m)
{
    m.SetRdkMaterialInstanceId(j.at("rdkMaterial").uuid());
    m.SetTransparentColor(color8(j.at("transparentColor")));
    m.SetReflectionColor(color8(j.at("reflectionColor")));
    m.m_reflection_glossiness = j.at("reflectionGlossiness").number();
    m.m_fresnel_index_of_refraction = j.at("fresnelIndexOfRefraction").number();
    m.SetUseDiffuseTextureAlphaForObjectTransparencyTexture(j.at("diffuseAlphaTransparency").boolean());
    // The old textures are cleared first, so reading replaces the list rather than appending to
    // it.
    m.m_textures.Empty();
    const JsonNode textures = j.at("textures");
    for (size_t i = 0; i < textures.size(); ++i) {
        const JsonNode t = textures.at(i);
        ON_Texture texture;
        texture.m_image_file_reference.SetFullPath(wide(t.at("file")));
        texture.m_type = textureType(t.at("type"));
        texture.m_bOn = t.at("on").boolean();
        texture.m_mapping_channel_id = t.at("mappingChannel").integer();
        texture.m_uvw = xformOf(t.at("uvw"));
        m.AddTexture(texture);
    }
    // Physically based settings are dropped unless the key is present. A material read without the
    // key loses any it had.
    m.SetPhysicallyBased(nullptr);
    if (const auto p = j.get("physicallyBased")) {
        auto pbr = std::make_shared<ON_PhysicallyBasedMaterial>();
        readPbr(*p, *pbr);
        m.SetPhysicallyBased(pbr);
    }
}

json fieldValue(const CRhRdkVariant& v)
{
    // The variant's own kind decides the JSON kind: bool, integer, number or text.
    if (v.IsNull())
        return nullptr;
    // The checks run in order bool, integer, double, and the first match decides the JSON kind.
    // Anything else is written as text.
    if (v == CRhRdkVariant(v.AsBool()))
        return v.AsBool();
    if (v == CRhRdkVariant(v.AsInteger()))
        return v.AsInteger();
    if (v == CRhRdkVariant(v.AsDouble()))
        return v.AsDouble();
    return utf8(v.AsString());
}

CRhRdkVariant variantOf(const JsonNode& node)
{
    const json& j = node.json();
    // Integers are tested before other numbers, so 3 becomes an integer variant and 3.5 a double.
    // Arrays and objects are refused.
    if (j.is_boolean())
        return CRhRdkVariant(j.get<bool>());
    if (j.is_number_integer())
        return CRhRdkVariant(node.integer());
    if (j.is_number())
        return CRhRdkVariant(j.get<double>());
    if (j.is_string())
        return CRhRdkVariant(wide(node));
    if (j.is_null())
        return CRhRdkVariant();
    node.fail("a field value is true or false, a number, a text or null");
}

json contentJson(const CRhRdkContent& content)
{
    json j = {{"kind", utf8(content.TypeName())},
              {"id", uuidText(content.InstanceId())},
              {"name", utf8(content.InstanceName())}};
    json fields = json::array();
    for (int i = 0; i < content.Fields().Count(); ++i) {
        const CRhRdkContentField& field = content.Fields().Field(i);
        fields.push_back({{"name", utf8(field.InternalName())}, {"value", fieldValue(field.Value())}});
    }
    j["fields"] = std::move(fields);
    json channels = json::array();
    // Channels and children are keyed by usage. Children recurse through contentJson, so whole
    // texture trees are written.
    for (const auto& [usage, info] : content.TextureChannels())
        channels.push_back({{"usage", usage}, {"on", info.m_bOn}, {"amount", info.m_dAmount}});
    j["channels"] = std::move(channels);
    json children = json::array();
    for (const auto& [usage, child] : content.Children())
        children.push_back({{"usage", usage}, {"content", contentJson(*child)}});
    j["children"] = std::move(children);

    // The first matching cast wins. A content of any other class is written with the common keys
    // only.
    if (const auto* basic = dynamic_cast<const CRhRdkBasicMaterial*>(&content)) {
        j["diffuse"] = colorJson(basic->DiffuseColor());
        j["emission"] = colorJson(basic->EmissionColor());
        j["transparency"] = basic->Transparency();
        j["transparencyColor"] = colorJson(basic->TransparencyColor());
        j["reflectivity"] = basic->Reflectivity();
        j["reflectivityColor"] = colorJson(basic->ReflectivityColor());
        j["ior"] = basic->IOR();
        j["glossiness"] = basic->Glossiness();
    } else if (const auto* pbr = dynamic_cast<const CRhRdkPhysicallyBasedMaterial*>(&content)) {
        j["physicallyBased"] = pbrJson(pbr->Settings());
    } else if (const auto* plain = dynamic_cast<const CRhRdkPlainMaterial*>(&content)) {
        const ON_Material& m = plain->Material();
        j["material"] = {{"name", utf8(m.Name())},
                         {"diffuse", colorJson(m.Diffuse())},
                         {"emission", colorJson(m.Emission())},
                         {"transparency", m.Transparency()},
                         {"reflectivity", m.Reflectivity()},
                         {"extras", materialExtrasJson(m)}};
    } else if (const auto* texture = dynamic_cast<const CRhRdkTexture*>(&content)) {
        j["file"] = utf8(texture->Filename());
        // The projection mode is stored as its integer, and readContent casts it back unchecked.
        j["projectionMode"] = static_cast<int>(texture->ProjectionMode());
        j["mappingChannel"] = texture->MappingChannel();
        j["localMapping"] = xformJson(texture->LocalMappingTransform());
    }
    return j;
}

std::shared_ptr<CRhRdkContent> readContent(const JsonNode& j)
{
    const JsonNode kindNode = j.at("kind");
    const std::string kind = kindNode.string();
    std::shared_ptr<CRhRdkContent> content;
    // The object is built by kind first, then the common parts are applied: id, name, fields,
    // channels and children.
    if (kind == "basic-material") {
        auto basic = std::make_shared<CRhRdkBasicMaterial>();
        basic->SetDiffuseColor(color8(j.at("diffuse")));
        basic->SetEmissionColor(color8(j.at("emission")));
        basic->SetTransparency(j.at("transparency").number());
        basic->SetTransparencyColor(color8(j.at("transparencyColor")));
        basic->SetReflectivity(j.at("reflectivity").number());
        basic->SetReflectivityColor(color8(j.at("reflectivityColor")));
        basic->SetIOR(j.at("ior").number());
        basic->SetGlossiness(j.at("glossiness").number());
        content = basic;
    } else if (kind == "physically-based-material") {
        auto pbr = std::make_shared<CRhRdkPhysicallyBasedMaterial>();
        readPbr(j.at("physicallyBased"), pbr->Settings());
        content = pbr;
    } else if (kind == "plain-material") {
        auto plain = std::make_shared<CRhRdkPlainMaterial>();
        const JsonNode m = j.at("material");
        ON_Material material;
        material.SetName(wide(m.at("name")));
        material.SetDiffuse(color8(m.at("diffuse")));
        material.SetEmission(color8(m.at("emission")));
        material.SetTransparency(m.at("transparency").number());
        material.SetReflectivity(m.at("reflectivity").number());
        readMaterialExtras(m.at("extras"), material);
        plain->SetMaterial(material);
        content = plain;
    } else if (kind == "image-texture") {
        auto texture = std::make_shared<CRhRdkTexture>();
        texture->SetFilename(wide(j.at("file")));
        texture->SetProjectionMode(static_cast<CRhRdkTexture::ProjectionModes>(j.at("projectionMode").integer()));
        texture->SetMappingChannel(j.at("mappingChannel").integer());
        texture->SetLocalMappingTransform(xformOf(j.at("localMapping")));
        content = texture;
    } else {
        // An unknown kind fails here, so `content` is set whenever the code below runs.
        kindNode.fail("unknown content kind \"" + kind + "\"");
    }
    content->SetInstanceId(j.at("id").uuid());
    content->SetInstanceName(wide(j.at("name")));
    const JsonNode fields = j.at("fields");
    for (size_t i = 0; i < fields.size(); ++i)
        content->Fields().SetValue(wide(fields.at(i).at("name")), variantOf(fields.at(i).at("value")));
    const JsonNode channels = j.at("channels");
    for (size_t i = 0; i < channels.size(); ++i) {
        const JsonNode channel = channels.at(i);
        CRhRdkContent::TextureChannelInfo info;
        info.m_bOn = channel.at("on").boolean();
        info.m_dAmount = channel.at("amount").number();
        content->SetTextureChannelInfo(usageOf(channel.at("usage")), info);
    }
    const JsonNode children = j.at("children");
    for (size_t i = 0; i < children.size(); ++i)
        content->SetChildForUsage(usageOf(children.at(i).at("usage")), readContent(children.at(i).at("content")));
    return content;
}

// A component type is written as the name at its numeric value, and values above 4 write the first
// name. On reading, the chosen index is cast back to the type.
constexpr std::initializer_list<const char*> componentTypeNames = {"invalid", "brepFace", "meshFace", "subdFace",
                                                                   "extrusionFace"};

} // namespace

json renderContentJson(const CRhRdkContent& content) { return contentJson(content); }

std::shared_ptr<CRhRdkContent> renderContentFromJson(const json& entry)
{
    try {
        // An empty root path starts the messages for a single entry.
        return readContent(JsonNode(entry, ""));
    } catch (const SceneError& e) {
        throw RenderContentError(e.what());
    }
}

json writeRenderContent(const CRhinoDoc& doc)
{
    using rhinohost::RenderContentAccess;
    json section;
    json materials = json::array();
    for (const CRhRdkContent* content : CRhRdkDocument::Get(doc).MaterialList())
        materials.push_back(contentJson(*content));
    section["materials"] = std::move(materials);

    json table = json::array();
    // Entries follow table index order, so entry i is read back into material i.
    for (int i = 0; i < doc.m_material_table.MaterialCount(); ++i)
        table.push_back(materialExtrasJson(doc.m_material_table[i]));
    section["tableMaterials"] = std::move(table);

    json components = json::array();
    for (const auto& [objectId, list] : RenderContentAccess::allComponentMaterials(doc))
        for (const auto& [component, material] : list)
            components.push_back({{"object", uuidText(objectId)},
                                  {"componentType", componentTypeNames.begin()[static_cast<unsigned int>(component.m_type) <= 4u ? static_cast<unsigned int>(component.m_type) : 0u]},
                                  {"componentIndex", component.m_index},
                                  {"material", uuidText(material)}});
    section["componentMaterials"] = std::move(components);

    json found = json::array();
    for (const auto& [path, file] : RenderContentAccess::foundFiles(doc))
        found.push_back({{"path", utf8(ON_wString(path))}, {"found", utf8(ON_wString(file))}});
    section["foundFiles"] = std::move(found);
    json folders = json::array();
    for (const std::wstring& folder : RenderContentAccess::searchFolders(doc))
        folders.push_back(utf8(ON_wString(folder)));
    section["searchFolders"] = std::move(folders);
    return section;
}

void readRenderContent(const JsonNode& section, CRhinoDoc& doc)
{
    using rhinohost::RenderContentAccess;
    // Runs one entry's step; a refusal of the document becomes a problem of the entry.
    auto entry = [](const JsonNode& node, auto&& step) {
        try {
            step();
        } catch (const SceneError&) {
            // A SceneError passes through unchanged so its inner path is kept. Only other
            // exceptions are reported against this entry.
            throw;
        } catch (const std::exception& e) {
            node.fail(e.what());
        }
    };
    const JsonNode materials = section.at("materials");
    for (size_t i = 0; i < materials.size(); ++i)
        entry(materials.at(i), [&] { RenderContentAccess::attachMaterial(doc, readContent(materials.at(i))); });
    const JsonNode table = section.at("tableMaterials");
    // One editor serves every table edit in the loop.
    rhinohost::DocumentEditor editor(doc);
    for (size_t i = 0; i < table.size(); ++i) {
        // The reader never adds table materials. With three entries and a two-material table,
        // entry 2 fails.
        if (static_cast<int>(i) >= doc.m_material_table.MaterialCount())
            table.at(i).fail("the material table has no material " + std::to_string(i));
        entry(table.at(i), [&] {
            // Starts from the existing table material, so only the extras are replaced and its
            // name and colours stay.
            ON_Material material = doc.m_material_table[static_cast<int>(i)];
            readMaterialExtras(table.at(i), material);
            editor.modifyMaterial(static_cast<int>(i), material);
        });
    }
    const JsonNode components = section.at("componentMaterials");
    for (size_t i = 0; i < components.size(); ++i) {
        const JsonNode c = components.at(i);
        // The JSON is read outside `entry`, so bad values fail as JsonNode errors. Only the
        // document call runs inside it.
        ON_COMPONENT_INDEX component;
        component.m_type = static_cast<ON_COMPONENT_INDEX::TYPE>(
            c.at("componentType").choice(componentTypeNames));
        component.m_index = c.at("componentIndex").integer();
        const ON_UUID object = c.at("object").uuid();
        const ON_UUID material = c.at("material").uuid();
        entry(c, [&] { RenderContentAccess::setComponentMaterial(doc, object, component, material); });
    }
    const JsonNode found = section.at("foundFiles");
    for (size_t i = 0; i < found.size(); ++i) {
        const JsonNode f = found.at(i);
        const ON_wString path = wide(f.at("path"));
        const ON_wString file = wide(f.at("found"));
        entry(f, [&] { RenderContentAccess::setFoundFile(doc, path.str(), file.str()); });
    }
    const JsonNode folders = section.at("searchFolders");
    for (size_t i = 0; i < folders.size(); ++i) {
        const ON_wString folder = wide(folders.at(i));
        entry(folders.at(i), [&] { RenderContentAccess::addSearchFolder(doc, folder.str()); });
    }
}

void readRenderContent(const json& section, CRhinoDoc& doc)
{
    try {
        // "/renderContent" prefixes every message path, as in "renderContent/materials/0/diffuse".
        readRenderContent(JsonNode(section, "/renderContent"), doc);
    } catch (const SceneError& e) {
        throw RenderContentError(e.what());
    }
}

} // namespace rhinoimport
