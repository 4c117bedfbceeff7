#include "RenderContentJson.h"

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
ON_wString wide(const json& text) { return ON_wString(text.get<std::string>().c_str()); }
std::string uuidText(const ON_UUID& id) { return utf8(CRhRdkUuid(id).String(36)); }

ON_UUID uuidOf(const json& text, const std::string& where)
{
    if (!text.is_string())
        throw RenderContentError(where + ": an id must be a text");
    const ON_UUID id = ON_UuidFromString(text.get<std::string>().c_str());
    if (ON_UuidIsNil(id) && text.get<std::string>() != "00000000-0000-0000-0000-000000000000")
        throw RenderContentError(where + ": \"" + text.get<std::string>() + "\" is not an id");
    return id;
}

json colorJson(const ON_Color& c) { return json::array({c.Red(), c.Green(), c.Blue()}); }
json colorJson(const ON_4fColor& c) { return json::array({c.Red(), c.Green(), c.Blue(), c.Alpha()}); }

ON_Color color8(const json& j) { return ON_Color(j.at(0).get<int>(), j.at(1).get<int>(), j.at(2).get<int>()); }
ON_4fColor color4(const json& j)
{
    return ON_4fColor(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>());
}

json xformJson(const ON_Xform& x)
{
    json rows = json::array();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows.push_back(x.m_xform[i][j]);
    return rows;
}

ON_Xform xformOf(const json& j)
{
    if (!j.is_array() || j.size() != 16)
        throw std::invalid_argument("a transform is 16 numbers, row by row");
    ON_Xform x;
    for (int i = 0; i < 16; ++i)
        x.m_xform[i / 4][i % 4] = j.at(static_cast<size_t>(i)).get<double>();
    return x;
}

json pbrJson(const ON_PhysicallyBasedMaterial& p)
{
    return {{"baseColor", colorJson(p.BaseColor())}, {"emission", colorJson(p.Emission())},
            {"opacity", p.Opacity()},                {"opacityIor", p.OpacityIOR()},
            {"roughness", p.Roughness()},            {"metallic", p.Metallic()},
            {"specular", p.Specular()}};
}

void readPbr(const json& j, ON_PhysicallyBasedMaterial& p)
{
    p.SetBaseColor(color4(j.at("baseColor")));
    p.SetEmission(color4(j.at("emission")));
    p.SetOpacity(j.at("opacity").get<double>());
    p.SetOpacityIOR(j.at("opacityIor").get<double>());
    p.SetRoughness(j.at("roughness").get<double>());
    p.SetMetallic(j.at("metallic").get<double>());
    p.SetSpecular(j.at("specular").get<double>());
}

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

ON_Texture::TYPE textureType(const std::string& name)
{
    for (unsigned int i = 0; i < std::size(textureTypeNames); ++i)
        if (name == textureTypeNames[i])
            return static_cast<ON_Texture::TYPE>(i);
    throw std::invalid_argument("unknown texture type \"" + name + "\"");
}

// The settings of the material-table form that the scene's "materials" entries do not carry.
json materialExtrasJson(const ON_Material& m)
{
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

void readMaterialExtras(const json& j, ON_Material& m)
{
    m.SetRdkMaterialInstanceId(uuidOf(j.at("rdkMaterial"), "rdkMaterial"));
    m.SetTransparentColor(color8(j.at("transparentColor")));
    m.SetReflectionColor(color8(j.at("reflectionColor")));
    m.m_reflection_glossiness = j.at("reflectionGlossiness").get<double>();
    m.m_fresnel_index_of_refraction = j.at("fresnelIndexOfRefraction").get<double>();
    m.SetUseDiffuseTextureAlphaForObjectTransparencyTexture(j.at("diffuseAlphaTransparency").get<bool>());
    m.m_textures.Empty();
    for (const json& t : j.at("textures")) {
        ON_Texture texture;
        texture.m_image_file_reference.SetFullPath(wide(t.at("file")));
        texture.m_type = textureType(t.at("type").get<std::string>());
        texture.m_bOn = t.at("on").get<bool>();
        texture.m_mapping_channel_id = t.at("mappingChannel").get<int>();
        texture.m_uvw = xformOf(t.at("uvw"));
        m.AddTexture(texture);
    }
    m.SetPhysicallyBased(nullptr);
    if (const auto p = j.find("physicallyBased"); p != j.end()) {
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
    if (v == CRhRdkVariant(v.AsBool()))
        return v.AsBool();
    if (v == CRhRdkVariant(v.AsInteger()))
        return v.AsInteger();
    if (v == CRhRdkVariant(v.AsDouble()))
        return v.AsDouble();
    return utf8(v.AsString());
}

CRhRdkVariant variantOf(const json& j)
{
    if (j.is_boolean())
        return CRhRdkVariant(j.get<bool>());
    if (j.is_number_integer())
        return CRhRdkVariant(j.get<int>());
    if (j.is_number())
        return CRhRdkVariant(j.get<double>());
    if (j.is_string())
        return CRhRdkVariant(wide(j));
    if (j.is_null())
        return CRhRdkVariant();
    throw std::invalid_argument("a field value is a bool, a number, a text or null");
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
    for (const auto& [usage, info] : content.TextureChannels())
        channels.push_back({{"usage", usage}, {"on", info.m_bOn}, {"amount", info.m_dAmount}});
    j["channels"] = std::move(channels);
    json children = json::array();
    for (const auto& [usage, child] : content.Children())
        children.push_back({{"usage", usage}, {"content", contentJson(*child)}});
    j["children"] = std::move(children);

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
        j["projectionMode"] = static_cast<int>(texture->ProjectionMode());
        j["mappingChannel"] = texture->MappingChannel();
        j["localMapping"] = xformJson(texture->LocalMappingTransform());
    }
    return j;
}

std::shared_ptr<CRhRdkContent> readContent(const json& j)
{
    const std::string kind = j.at("kind").get<std::string>();
    std::shared_ptr<CRhRdkContent> content;
    if (kind == "basic-material") {
        auto basic = std::make_shared<CRhRdkBasicMaterial>();
        basic->SetDiffuseColor(color8(j.at("diffuse")));
        basic->SetEmissionColor(color8(j.at("emission")));
        basic->SetTransparency(j.at("transparency").get<double>());
        basic->SetTransparencyColor(color8(j.at("transparencyColor")));
        basic->SetReflectivity(j.at("reflectivity").get<double>());
        basic->SetReflectivityColor(color8(j.at("reflectivityColor")));
        basic->SetIOR(j.at("ior").get<double>());
        basic->SetGlossiness(j.at("glossiness").get<double>());
        content = basic;
    } else if (kind == "physically-based-material") {
        auto pbr = std::make_shared<CRhRdkPhysicallyBasedMaterial>();
        readPbr(j.at("physicallyBased"), pbr->Settings());
        content = pbr;
    } else if (kind == "plain-material") {
        auto plain = std::make_shared<CRhRdkPlainMaterial>();
        const json& m = j.at("material");
        ON_Material material;
        material.SetName(wide(m.at("name")));
        material.SetDiffuse(color8(m.at("diffuse")));
        material.SetEmission(color8(m.at("emission")));
        material.SetTransparency(m.at("transparency").get<double>());
        material.SetReflectivity(m.at("reflectivity").get<double>());
        readMaterialExtras(m.at("extras"), material);
        plain->SetMaterial(material);
        content = plain;
    } else if (kind == "image-texture") {
        auto texture = std::make_shared<CRhRdkTexture>();
        texture->SetFilename(wide(j.at("file")));
        texture->SetProjectionMode(static_cast<CRhRdkTexture::ProjectionModes>(j.at("projectionMode").get<int>()));
        texture->SetMappingChannel(j.at("mappingChannel").get<int>());
        texture->SetLocalMappingTransform(xformOf(j.at("localMapping")));
        content = texture;
    } else {
        throw std::invalid_argument("unknown content kind \"" + kind + "\"");
    }
    content->SetInstanceId(uuidOf(j.at("id"), "id"));
    content->SetInstanceName(wide(j.at("name")));
    for (const json& field : j.at("fields"))
        content->Fields().SetValue(wide(field.at("name")), variantOf(field.at("value")));
    for (const json& channel : j.at("channels")) {
        CRhRdkContent::TextureChannelInfo info;
        info.m_bOn = channel.at("on").get<bool>();
        info.m_dAmount = channel.at("amount").get<double>();
        content->SetTextureChannelInfo(channel.at("usage").get<unsigned int>(), info);
    }
    for (const json& child : j.at("children"))
        content->SetChildForUsage(child.at("usage").get<unsigned int>(), readContent(child.at("content")));
    return content;
}

const char* const componentTypeNames[] = {"invalid", "brepFace", "meshFace", "subdFace", "extrusionFace"};

} // namespace

json renderContentJson(const CRhRdkContent& content) { return contentJson(content); }

std::shared_ptr<CRhRdkContent> renderContentFromJson(const json& entry) { return readContent(entry); }

json writeRenderContent(const CRhinoDoc& doc)
{
    using rhinohost::RenderContentAccess;
    json section;
    json materials = json::array();
    for (const CRhRdkContent* content : CRhRdkDocument::Get(doc).MaterialList())
        materials.push_back(contentJson(*content));
    section["materials"] = std::move(materials);

    json table = json::array();
    for (int i = 0; i < doc.m_material_table.MaterialCount(); ++i)
        table.push_back(materialExtrasJson(doc.m_material_table[i]));
    section["tableMaterials"] = std::move(table);

    json components = json::array();
    for (const auto& [objectId, list] : RenderContentAccess::allComponentMaterials(doc))
        for (const auto& [component, material] : list)
            components.push_back({{"object", uuidText(objectId)},
                                  {"componentType", componentTypeNames[static_cast<unsigned int>(component.m_type) <= 4u ? static_cast<unsigned int>(component.m_type) : 0u]},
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

void readRenderContent(const json& section, CRhinoDoc& doc)
{
    using rhinohost::RenderContentAccess;
    std::string where = "renderContent";
    try {
        const json& materials = section.at("materials");
        for (size_t i = 0; i < materials.size(); ++i) {
            where = "renderContent.materials[" + std::to_string(i) + "]";
            RenderContentAccess::attachMaterial(doc, readContent(materials.at(i)));
        }
        const json& table = section.at("tableMaterials");
        rhinohost::DocumentEditor editor(doc);
        for (size_t i = 0; i < table.size(); ++i) {
            where = "renderContent.tableMaterials[" + std::to_string(i) + "]";
            if (static_cast<int>(i) >= doc.m_material_table.MaterialCount())
                throw std::invalid_argument("the material table has no material " + std::to_string(i));
            ON_Material material = doc.m_material_table[static_cast<int>(i)];
            readMaterialExtras(table.at(i), material);
            editor.modifyMaterial(static_cast<int>(i), material);
        }
        const json& components = section.at("componentMaterials");
        for (size_t i = 0; i < components.size(); ++i) {
            where = "renderContent.componentMaterials[" + std::to_string(i) + "]";
            const json& c = components.at(i);
            ON_COMPONENT_INDEX component;
            const std::string type = c.at("componentType").get<std::string>();
            for (unsigned int t = 0; t < std::size(componentTypeNames); ++t)
                if (type == componentTypeNames[t])
                    component.m_type = static_cast<ON_COMPONENT_INDEX::TYPE>(t);
            component.m_index = c.at("componentIndex").get<int>();
            RenderContentAccess::setComponentMaterial(doc, uuidOf(c.at("object"), "object"), component,
                                                      uuidOf(c.at("material"), "material"));
        }
        where = "renderContent.foundFiles";
        for (const json& f : section.at("foundFiles"))
            RenderContentAccess::setFoundFile(doc, wide(f.at("path")).str(), wide(f.at("found")).str());
        where = "renderContent.searchFolders";
        for (const json& folder : section.at("searchFolders"))
            RenderContentAccess::addSearchFolder(doc, wide(folder).str());
    } catch (const RenderContentError& e) {
        throw RenderContentError(where + ": " + e.what());
    } catch (const std::exception& e) {
        throw RenderContentError(where + ": " + e.what());
    }
}

} // namespace rhinoimport
