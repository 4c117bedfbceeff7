/*
 * Turns each assimp material into a render material plus a material-table entry. importAll sizes
 * context.materialIndices to the scene's materials, then importMaterial picks a physically based
 * or a basic material, copies colours and factors, adds textures by slotRules, attaches the render
 * material to the document and adds its ON_Material to the table. textureFile resolves each
 * texture reference to an embedded image written out by EmbeddedTextures, or to a file near the
 * model. It pushes a warning into the context whenever it has to give up or guess.
 */
#include "MaterialImporter.h"

#include <assimp/GltfMaterial.h>
#include <assimp/material.h>

#include <algorithm>
#include <cmath>

#include "RhRdkBasicMaterial.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkTexture.h"
#include "rhinoHost/RenderContent.h"

namespace rhinoimport {

namespace {

using Usage = CRhRdkMaterial::ChildSlotUsage;

// One texture type and the slot it fills in each kind of material. Usage::None means that kind
// skips the rule.
struct SlotRule {
    aiTextureType type;
    Usage physicallyBased;
    Usage basic;
};

// Which texture of the file goes into which slot. glTF's metallic-roughness image comes as
// aiTextureType_UNKNOWN and drives both slots.
const SlotRule slotRules[] = {
    {aiTextureType_BASE_COLOR, Usage::Diffuse, Usage::Diffuse},
    {aiTextureType_DIFFUSE, Usage::Diffuse, Usage::Diffuse},
    {aiTextureType_OPACITY, Usage::PbrAlpha, Usage::Transparency},
    {aiTextureType_NORMALS, Usage::Bump, Usage::Bump},
    {aiTextureType_HEIGHT, Usage::Bump, Usage::Bump},
    {aiTextureType_METALNESS, Usage::PbrMetallic, Usage::None},
    {aiTextureType_DIFFUSE_ROUGHNESS, Usage::PbrRoughness, Usage::None},
    {aiTextureType_UNKNOWN, Usage::PbrMetallic, Usage::None},
    {aiTextureType_UNKNOWN, Usage::PbrRoughness, Usage::None},
    {aiTextureType_SPECULAR, Usage::PbrSpecular, Usage::None},
    {aiTextureType_EMISSIVE, Usage::PbrEmission, Usage::None},
    {aiTextureType_EMISSION_COLOR, Usage::PbrEmission, Usage::None},
    {aiTextureType_AMBIENT_OCCLUSION, Usage::PbrAmbientOcclusion, Usage::None},
    {aiTextureType_LIGHTMAP, Usage::PbrAmbientOcclusion, Usage::None},
    {aiTextureType_REFLECTION, Usage::None, Usage::Environment},
};

// A straight copy with alpha and no clamping; the physically based colours take floats as they
// are.
ON_4fColor color4(const aiColor4D& c) { return ON_4fColor(c.r, c.g, c.b, c.a); }

ON_Color color8(const aiColor3D& c)
{
    ON_Color color;
    // Each channel is clamped to 0..1 before it becomes 8-bit. An emissive red of 3.0 becomes full
    // red rather than wrapping.
    color.SetFractionalRGB(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f));
    return color;
}

bool hasKey(const aiMaterial& m, const char* key, unsigned int type = 0, unsigned int index = 0)
{
    const aiMaterialProperty* property = nullptr;
    // True whenever the key exists, whatever its value. This tells a factor the file sets apart
    // from a default that Get would leave untouched.
    return aiGetMaterialProperty(&m, key, type, index, &property) == AI_SUCCESS;
}

// Scale, then rotation, then translation of the texture coordinates.
ON_Xform uvTransform(const aiUVTransform& t)
{
    const ON_Xform scale = ON_Xform::DiagonalTransformation(t.mScaling.x, t.mScaling.y, 1.0);
    // The rotation turns about the z axis through the UV origin, not about the texture's centre.
    const ON_Xform rotation =
        ON_Xform::RotationTransformation(t.mRotation, ON_3dVector(0.0, 0.0, 1.0), ON_3dPoint(0.0, 0.0, 0.0));
    const ON_Xform translation = ON_Xform::TranslationTransformation(t.mTranslation.x, t.mTranslation.y, 0.0);
    return translation * rotation * scale;
}

std::string utf8Name(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    // Copies the UTF-8 bytes one char per byte.
    return std::string(text.begin(), text.end());
}

std::filesystem::path fileFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The file's name without its extension, whichever separator its path uses.
std::string fileStem(const std::filesystem::path& file)
{
    std::string text = utf8Name(file);
    // Backslashes become slashes so that stem works on paths written on Windows: "C:\tex\wood.png"
    // gives "wood".
    std::replace(text.begin(), text.end(), '\\', '/');
    return utf8Name(fileFromUtf8(text).stem());
}

} // namespace

// Keeps a reference to the context, which must outlive the importer. The embedded-texture writer
// is given the model file.
MaterialImporter::MaterialImporter(ImportContext& context) : m_context(context), m_embedded(context.modelFile) {}

void MaterialImporter::importAll()
{
    const aiScene& scene = m_context.scene;
    // assign resets every entry to -1, so a null material keeps -1 and the indices stay in step
    // with scene.mMaterials.
    m_context.materialIndices.assign(scene.mNumMaterials, -1);
    for (unsigned int i = 0; i < scene.mNumMaterials; ++i)
        if (scene.mMaterials[i])
            m_context.materialIndices[i] = importMaterial(*scene.mMaterials[i], i);
}

int MaterialImporter::importMaterial(const aiMaterial& source, unsigned int index)
{
    std::wstring name = wideText(source.GetName());
    // Unnamed materials are numbered from 1: scene material 0 becomes "Material 1".
    if (name.empty())
        name = L"Material " + std::to_wstring(index + 1);

    float opacity = 1.0f;
    // When a key is absent, Get fails and the initial value stays as the default.
    source.Get(AI_MATKEY_OPACITY, opacity);
    aiColor3D emission(0.0f, 0.0f, 0.0f);
    source.Get(AI_MATKEY_COLOR_EMISSIVE, emission);
    float ior = 1.5f;
    // hasIor records whether the file gave an index of refraction, so each branch picks its own
    // default: 1.5 for physically based, 1.0 for basic.
    const bool hasIor = source.Get(AI_MATKEY_REFRACTI, ior) == AI_SUCCESS;

    std::shared_ptr<CRhRdkMaterial> material;
    // Any one of the three keys is enough. A file that only gives a roughness factor gets a
    // physically based material.
    const bool physicallyBased = hasKey(source, AI_MATKEY_METALLIC_FACTOR) ||
                                 hasKey(source, AI_MATKEY_ROUGHNESS_FACTOR) || hasKey(source, AI_MATKEY_BASE_COLOR);
    if (physicallyBased) {
        auto pbr = std::make_shared<CRhRdkPhysicallyBasedMaterial>();
        ON_PhysicallyBasedMaterial& settings = pbr->Settings();
        aiColor4D base(0.8f, 0.8f, 0.8f, 1.0f);
        // Without a base colour the diffuse colour is used, and without either the grey default
        // stays.
        if (source.Get(AI_MATKEY_BASE_COLOR, base) != AI_SUCCESS)
            source.Get(AI_MATKEY_COLOR_DIFFUSE, base);
        settings.SetBaseColor(color4(base));
        settings.SetEmission(ON_4fColor(emission.r, emission.g, emission.b, 1.0f));
        float metallic = 0.0f, roughness = 0.5f, specular = 0.5f;
        source.Get(AI_MATKEY_METALLIC_FACTOR, metallic);
        source.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
        source.Get(AI_MATKEY_SPECULAR_FACTOR, specular);
        settings.SetMetallic(metallic);
        settings.SetRoughness(roughness);
        settings.SetSpecular(specular);
        // Blended glTF materials carry their transparency in the base colour's alpha.
        settings.SetOpacity(std::clamp(static_cast<double>(opacity) * (base.a < 1.0f ? base.a : 1.0f), 0.0, 1.0));
        settings.SetOpacityIOR(hasIor ? ior : 1.5);
        material = pbr;
    } else {
        auto basic = std::make_shared<CRhRdkBasicMaterial>();
        aiColor3D diffuse(0.8f, 0.8f, 0.8f), specularColor(1.0f, 1.0f, 1.0f), transparent(1.0f, 1.0f, 1.0f);
        source.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
        source.Get(AI_MATKEY_COLOR_SPECULAR, specularColor);
        source.Get(AI_MATKEY_COLOR_TRANSPARENT, transparent);
        float reflectivity = 0.0f, shininess = 0.0f;
        source.Get(AI_MATKEY_REFLECTIVITY, reflectivity);
        source.Get(AI_MATKEY_SHININESS, shininess);
        basic->SetDiffuseColor(color8(diffuse));
        basic->SetEmissionColor(color8(emission));
        // Opacity is turned into transparency: opacity 0.25 gives transparency 0.75, and values
        // outside 0..1 are clamped.
        basic->SetTransparency(std::clamp(1.0 - opacity, 0.0, 1.0));
        basic->SetTransparencyColor(color8(transparent));
        basic->SetReflectivity(std::clamp(static_cast<double>(reflectivity), 0.0, 1.0));
        basic->SetReflectivityColor(color8(specularColor));
        basic->SetIOR(hasIor ? ior : 1.0);
        // A Phong exponent of about 1000 is a mirror; 0 is fully blurred.
        basic->SetGlossiness(std::clamp(1.0 - std::log10(1.0 + std::max(0.0f, shininess)) / 3.0, 0.0, 1.0));
        material = basic;
    }
    // Every material gets a fresh instance id, even when two of them share a name.
    material->SetInstanceId(ON_CreateUuid());
    material->SetInstanceName(name.c_str());
    // Textures are added before the material is attached and converted to its table form below.
    addTextures(source, *material, physicallyBased);

    const CRhinoDoc& doc = m_context.editor.document();
    rhinohost::RenderContentAccess::attachMaterial(doc, material);
    ON_Material tableMaterial;
    material->ToOnMaterial(tableMaterial);
    // The table entry gets a nil id rather than the one ToOnMaterial set.
    tableMaterial.SetId(ON_nil_uuid);
    // The returned table index is what importAll stores in materialIndices.
    return m_context.editor.addMaterial(tableMaterial);
}

void MaterialImporter::addTextures(const aiMaterial& source, CRhRdkMaterial& target, bool physicallyBased)
{
    aiString alphaMode;
    // Any glTF alpha mode other than OPAQUE counts, such as BLEND or MASK. Files without the key
    // are never blended.
    const bool blended = source.Get(AI_MATKEY_GLTF_ALPHAMODE, alphaMode) == AI_SUCCESS &&
                         std::string(alphaMode.C_Str()) != "OPAQUE";
    for (const SlotRule& rule : slotRules) {
        const Usage usage = physicallyBased ? rule.physicallyBased : rule.basic;
        // The first rule that fills a slot wins. With both a base-colour and a diffuse texture,
        // the base colour is used and the diffuse one is skipped. The two UNKNOWN rules let one
        // glTF image fill both the metallic and the roughness slot.
        if (usage == Usage::None || target.GetTextureForUsage(usage) || source.GetTextureCount(rule.type) == 0)
            continue;
        aiString reference;
        unsigned int uvIndex = 0;
        // Only the first texture of each type, index 0, is used.
        if (source.GetTexture(rule.type, 0, &reference, nullptr, &uvIndex) != AI_SUCCESS)
            continue;
        const std::optional<std::filesystem::path> file = textureFile(reference);
        if (!file)
            continue;
        auto texture = std::make_shared<CRhRdkTexture>();
        texture->SetInstanceId(ON_CreateUuid());
        texture->SetInstanceName(ON_wString(fileStem(*file).c_str()));
        texture->SetFilename(ON_wString(utf8Name(*file).c_str()));
        texture->SetProjectionMode(CRhRdkTexture::ProjectionModes::MappingChannel);
        // assimp numbers UV sets from 0 and mapping channels start at 1: UV set 0 becomes channel
        // 1.
        texture->SetMappingChannel(static_cast<int>(uvIndex) + 1);
        aiUVTransform transform;
        if (source.Get(AI_MATKEY_UVTRANSFORM(rule.type, 0), transform) == AI_SUCCESS)
            texture->SetLocalMappingTransform(uvTransform(transform));
        // The diffuse image's alpha is used only for blended glTF materials.
        if (usage == Usage::Diffuse)
            texture->Fields().SetValue(L"use-alpha-channel", CRhRdkVariant(blended));
        target.SetTextureForUsage(usage, texture);
        // The channel info is keyed by the usage's enum value.
        target.SetTextureChannelInfo(static_cast<unsigned int>(usage), CRhRdkContent::TextureChannelInfo());
    }
}

std::optional<std::filesystem::path> MaterialImporter::textureFile(const aiString& reference)
{
    std::string text = reference.C_Str();
    if (text.empty())
        return std::nullopt;
    const aiScene& scene = m_context.scene;
    unsigned int embeddedIndex = 0;
    const aiTexture* embedded = nullptr;
    // "*N" names embedded texture N. "*2" takes mTextures[2] when there are more than 2. "*2a" or
    // an index out of range finds nothing and gets the warning below.
    if (text[0] == '*') {
        char* end = nullptr;
        const unsigned long i = std::strtoul(text.c_str() + 1, &end, 10);
        if (end && *end == '\0' && i < scene.mNumTextures) {
            embeddedIndex = static_cast<unsigned int>(i);
            embedded = scene.mTextures[i];
        }
    } else {
        // Other references are matched against GetEmbeddedTexture by name, and the first matching
        // texture is taken.
        for (unsigned int i = 0; i < scene.mNumTextures && !embedded; ++i)
            if (scene.mTextures[i] && scene.mTextures[i] == scene.GetEmbeddedTexture(text.c_str())) {
                embeddedIndex = i;
                embedded = scene.mTextures[i];
            }
    }
    if (embedded) {
        std::string warning;
        const auto file = m_embedded.write(*embedded, embeddedIndex, warning);
        // When the image cannot be written, the warning is kept and no file is returned, so the
        // slot stays empty.
        if (!file)
            m_context.warnings.push_back(warning);
        return file;
    }
    if (text[0] == '*') {
        m_context.warnings.push_back("texture " + text + " names no embedded image");
        return std::nullopt;
    }

    // A file reference: relative to the model (any separator; Blender's "//" marks it so), else
    // by its name beside the model. One found nowhere keeps the path as the file wrote it.
    std::string path = text;
    std::replace(path.begin(), path.end(), '\\', '/');
    // "//textures/a.png" becomes "textures/a.png", taken relative to the model's folder.
    if (path.starts_with("//"))
        path.erase(0, 2);
    const std::filesystem::path folder = m_context.modelFile.parent_path();
    std::filesystem::path candidate = fileFromUtf8(path);
    if (candidate.is_relative())
        candidate = folder / candidate;
    // Removes ".." and "." steps: "/m/x/../t/a.png" becomes "/m/t/a.png".
    candidate = candidate.lexically_normal();
    std::error_code error;
    // The error_code overloads make an unreadable path count as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error))
        return candidate;
    // Falls back to the bare file name in the model's folder: "C:/other/wood.png" is looked for as
    // folder/wood.png.
    const std::filesystem::path beside = folder / candidate.filename();
    if (std::filesystem::is_regular_file(beside, error))
        return beside;
    m_context.warnings.push_back("texture file not found: " + text);
    // The texture still points at the path as written, after a warning, so a file added later can
    // be found there.
    return fileFromUtf8(text);
}

} // namespace rhinoimport
