/*
 * Tests the material converter and the helpers it relies on. Each case builds a render material,
 * converts it with a converter bound to a fresh document, and checks the MaterialRecord fields:
 * name, keys, colours as hex text, type, opacity and texture records. The free helpers are tested
 * directly. decomposeMapping splits a texture transform into repeat, angle and offset, and
 * mappingTypeStat turns host mapping kinds into statistics. colorText formats colours.
 * isStemFolderName, textureSearchFolders and findTextureFile find moved texture files beside the
 * saved document. Version guards cover Rhino 6, which has no physically based settings and no
 * object-coordinate mapping.
 */
#include "sync/q7RhMaterialConverter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "LogCapture.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkFunctions.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "TempDir.h"
#include "common/stdpaths.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkDoc.h"

namespace fs = std::filesystem;
using Usage = CRhRdkMaterial::ChildSlotUsage;

namespace {

// A fixed id keeps the keys predictable. The converter appends the lowercase first four characters
// of the id to the key, "4f2a" here.
const ON_UUID kBrickId = ON_UuidFromString("4F2A61B0-2C3D-4E5F-8A9B-0C1D2E3F4A5B");

// Makes an image texture with a fresh instance id, the given file and a local mapping transform.
// The identity default means no repeat, rotation or offset.
std::shared_ptr<CRhRdkTexture> imageTexture(const wchar_t* file, const ON_Xform& local = ON_Xform::IdentityTransformation)
{
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetInstanceId(ON_CreateUuid());
    texture->SetFilename(file);
    texture->SetLocalMappingTransform(local);
    return texture;
}

// Creates a material of the given RDK type with a name and an id. The default id is a new UUID on
// each call, so two materials made without one get different ids.
template <typename Material>
std::shared_ptr<Material> named(const wchar_t* name, const ON_UUID& id = ON_CreateUuid())
{
    auto material = std::make_shared<Material>();
    material->SetInstanceName(name);
    material->SetInstanceId(id);
    return material;
}

// Builds a physically based material named Glass with base colour (1, 0.5, 0), index of refraction
// 1.45, and the given opacity and emission. Opacity 1 is fully opaque.
std::shared_ptr<CRhRdkPhysicallyBasedMaterial> pbr(double opacity, ON_4fColor emission = ON_4fColor(0, 0, 0))
{
    auto material = named<CRhRdkPhysicallyBasedMaterial>(L"Glass");
    material->Settings().SetOpacity(opacity);
    material->Settings().SetEmission(emission);
    material->Settings().SetBaseColor(ON_4fColor(1.0f, 0.5f, 0.0f));
    material->Settings().SetOpacityIOR(1.45);
    return material;
}

class MaterialConversion : public ::testing::Test {
protected:
    // Fills a new record from makeMaterialRecord, using a converter bound to the fixture's
    // document, so each conversion starts from the record's defaults.
    std::unique_ptr<MaterialRecord> convert(const CRhRdkMaterial& material)
    {
        auto record = makeMaterialRecord();
        Q7RhMaterialConverter(doc).buildMaterialRecord(material, *record);
        return record;
    }

    CRhinoDoc doc;
};

TEST_F(MaterialConversion, Cases)
{
    // Each case pairs a description, a factory for the material and a check on the record. The
    // factory runs inside the loop, so every case converts its own material.
    const struct {
        const char* what;
        std::function<std::shared_ptr<CRhRdkMaterial>()> make;
        std::function<void(const MaterialRecord&)> check;
    } cases[] = {
        {"slashes become at signs; the key takes the id's first four characters",
         [] { return named<CRhRdkBasicMaterial>(L"Wall/Paint/", kBrickId); },
         [](const MaterialRecord& r) {
             // Every slash in the name becomes an at sign, the trailing one included:
             // "Wall/Paint/" gives "Wall@Paint@".
             EXPECT_EQ(r.name, L"Wall@Paint@");
             EXPECT_EQ(r.instanceId, L"4f2a61b0-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
             // The key is the converted name, an underscore, then the first four characters of the
             // lowercase id.
             EXPECT_EQ(r.key, L"Wall@Paint@_4f2a");
             // For an ordinary material the furniture key equals the key; only the document
             // default differs.
             EXPECT_EQ(r.furnitureKey, r.key);
         }},
        {"brick", [] { return named<CRhRdkBasicMaterial>(L"Brick", kBrickId); },
         [](const MaterialRecord& r) { EXPECT_EQ(r.key, L"Brick_4f2a"); }},
        {"the document default keeps its key but nothing else",
         [] {
             // The document default's instance id gets the default treatment, so the colour,
             // transparency and texture set here must all be dropped.
             auto m = named<CRhRdkBasicMaterial>(L"Default/1", uuidDefaultMaterialInstance);
             m->SetDiffuseColor(ON_Color(10, 20, 30));
             m->SetTransparency(0.5);
             m->SetTextureForUsage(Usage::Diffuse, imageTexture(L"/nowhere/a.png"));
             return m;
         },
         [](const MaterialRecord& r) {
             // The name is replaced outright and the furniture key is the no-material key "_0000".
             // The key is still built from the converted name and the default's id.
             EXPECT_EQ(r.name, L"DefaultMaterial");
             EXPECT_EQ(r.furnitureKey, L"_0000");
             EXPECT_EQ(r.key, L"Default@1_5a8d");
             // A default-constructed record supplies the values the converter must leave
             // untouched.
             MaterialRecord defaults;
             EXPECT_EQ(r.diffuseColor, defaults.diffuseColor);
             EXPECT_EQ(r.opacity, defaults.opacity);
             EXPECT_EQ(r.type, 0);
             EXPECT_EQ(r.light, 0.0f);
             EXPECT_TRUE(r.textures.empty());
         }},
        {"physically based, opaque", [] { return pbr(1.0); },
         [](const MaterialRecord& r) {
             // Opacity 1 is opaque, giving type 0 and a record opacity of 0. The record's opacity
             // field holds the transparent share, not the visible one.
             EXPECT_EQ(r.type, 0);
             EXPECT_EQ(r.opacity, 0.0f);
             // Base colour (1, 0.5, 0) scales to 255, 127.5 and 0. Rounding 127.5 up gives 128,
             // hex 80, so the text is #FF8000.
             EXPECT_EQ(r.diffuseColor, L"#FF8000");
             EXPECT_EQ(r.refraction, 1.45f);
#if Q7_RHINO_VERSION >= 7
             // An unset specular reads as 0.5 on Rhino 7 and later.
             EXPECT_EQ(r.specular, 0.5f);
#endif
         }},
        {"physically based, metallic and specular",
         [] {
             auto m = pbr(1.0);
             m->Settings().SetMetallic(0.3);
             m->Settings().SetSpecular(0.9);
             return m;
         },
         [](const MaterialRecord& r) {
#if Q7_RHINO_VERSION >= 7
             // Metallic and specular pass through as set, narrowed to float.
             EXPECT_EQ(r.metallic, 0.3f);
             EXPECT_EQ(r.specular, 0.9f);
#else
             // Rhino 6 knows no physically based materials: the material arrives as the host
             // describes it, with its metallic value as the reflectivity.
             EXPECT_EQ(r.metallic, 0.0f);
             // On Rhino 6 the specular carries the metallic value 0.3, while colour and IOR still
             // arrive.
             EXPECT_EQ(r.specular, 0.3f);
             EXPECT_EQ(r.diffuseColor, L"#FF8000");
             EXPECT_EQ(r.refraction, 1.45f);
#endif
         }},
        {"physically based, half transparent, black emission", [] { return pbr(0.5); },
         [](const MaterialRecord& r) {
             // Opacity 0.5 leaves half of the material transparent, so the type is 1 and the
             // record opacity is 0.5.
             EXPECT_EQ(r.type, 1);
             EXPECT_EQ(r.opacity, 0.5f);
             // Black emission keeps emission off and its colour text all zeros.
             EXPECT_FALSE(r.emissiveOn);
             EXPECT_EQ(r.emissiveColor, L"#000000");
             EXPECT_EQ(r.light, 10.0f);
         }},
        {"physically based, glowing", [] { return pbr(1.0, ON_4fColor(0, 0, 0.002f)); },
         [](const MaterialRecord& r) {
             // Blue emission 0.002 scales to 0.51 and rounds to 1, which is enough to turn
             // emission on and give #000001.
             EXPECT_TRUE(r.emissiveOn);
             EXPECT_EQ(r.emissiveColor, L"#000001");
         }},
        {"basic metal",
         [] {
             auto m = named<CRhRdkBasicMaterial>(L"Steel");
             m->SetReflectivity(0.8);
             m->SetReflectivityColor(ON_Color(200, 201, 202));
             m->SetEmissionColor(ON_Color(0, 1, 0));
             return m;
         },
         [](const MaterialRecord& r) {
             // Reflectivity 0.8 makes the material metal. The diffuse colour comes from the
             // reflectivity colour (200, 201, 202, that is C8 C9 CA), and metallic is 1.
             EXPECT_EQ(r.diffuseColor, L"#C8C9CA");
             EXPECT_EQ(r.metallic, 1.0f);
             EXPECT_EQ(r.specular, 0.5f);
             // Emission colour (0, 1, 0) is not black, so emission is on.
             EXPECT_TRUE(r.emissiveOn);
         }},
        {"basic glass",
         [] {
             auto m = named<CRhRdkBasicMaterial>(L"Window");
             m->SetTransparency(0.9);
             m->SetTransparencyColor(ON_Color(0, 128, 255));
             m->SetIOR(1.5);
             return m;
         },
         [](const MaterialRecord& r) {
             // Transparency 0.9 makes the material glass. The diffuse colour comes from the
             // transparency colour, the type is 1, the opacity 0.9, and the IOR 1.5 passes
             // through.
             EXPECT_EQ(r.diffuseColor, L"#0080FF");
             EXPECT_EQ(r.type, 1);
             EXPECT_EQ(r.opacity, 0.9f);
             EXPECT_EQ(r.specular, 0.5f);
             EXPECT_EQ(r.refraction, 1.5f);
         }},
        {"plain, nearly opaque",
         [] {
             auto m = named<CRhRdkPlainMaterial>(L"Other");
             ON_Material om;
             om.SetTransparency(0.00005);
             om.SetDiffuse(ON_Color(1, 2, 3));
             om.m_reflection_glossiness = 0.25;
             om.m_fresnel_index_of_refraction = 1.33;
             m->SetMaterial(om);
             return m;
         },
         [](const MaterialRecord& r) {
             // A transparency of 0.00005 still counts as opaque: type 0 and opacity 0.
             EXPECT_EQ(r.type, 0);
             EXPECT_EQ(r.opacity, 0.0f);
             EXPECT_EQ(r.diffuseColor, L"#010203");
             // A plain material takes its roughness from the reflection glossiness field
             // unchanged, 0.25 here.
             EXPECT_EQ(r.roughness, 0.25f);
             EXPECT_EQ(r.refraction, 1.33f);
             EXPECT_FALSE(r.emissiveOn);
         }},
        {"a diffuse texture makes the colour white; repeat (2, 3)",
         [] {
             auto m = named<CRhRdkBasicMaterial>(L"Wood");
             m->SetDiffuseColor(ON_Color(10, 20, 30));
             m->SetTextureForUsage(Usage::Diffuse,
                                   imageTexture(L"/nowhere/wood.jpg", ON_Xform::DiagonalTransformation(2, 3, 1)));
             return m;
         },
         [](const MaterialRecord& r) {
             // The diffuse colour (10, 20, 30) gives way to white once a diffuse texture is
             // present.
             EXPECT_EQ(r.diffuseColor, L"#FFFFFF");
             ASSERT_EQ(r.textures.size(), 1u);
             const TextureRecord& t = *r.textures[0];
             EXPECT_EQ(t.type, TextureType::DiffuseTexture);
             EXPECT_EQ(t.path, L"/nowhere/wood.jpg");
             EXPECT_TRUE(t.enabled);
             // The local transform Diagonal(2, 3, 1) decomposes to repeat (2, 3) with no angle or
             // offset. The texture is therefore marked localUv with those tilings.
             EXPECT_TRUE(t.localUv);
             EXPECT_EQ(t.uTiling, 2.0f);
             EXPECT_EQ(t.vTiling, 3.0f);
             EXPECT_EQ(t.angle, 0.0f);
             EXPECT_EQ(t.moveX, 0.0f);
             EXPECT_EQ(t.moveY, 0.0f);
         }},
        {"transparency and alpha textures give opacity records and type 6",
         [] {
             auto m = named<CRhRdkBasicMaterial>(L"Leaves");
             m->SetTextureForUsage(Usage::Transparency, imageTexture(L"/t/mask.png"));
             m->SetTextureForUsage(Usage::PbrAlpha, imageTexture(L"/t/alpha.png"));
             return m;
         },
         [](const MaterialRecord& r) {
             // Opacity textures make type 6. The transparency slot and the physically based alpha
             // slot each give an OpacityTexture, in that order.
             EXPECT_EQ(r.type, 6);
             ASSERT_EQ(r.textures.size(), 2u);
             EXPECT_EQ(r.textures[0]->type, TextureType::OpacityTexture);
             EXPECT_EQ(r.textures[0]->path, L"/t/mask.png");
             EXPECT_EQ(r.textures[1]->type, TextureType::OpacityTexture);
             EXPECT_EQ(r.textures[1]->path, L"/t/alpha.png");
         }},
        {"a diffuse texture's alpha channel gives type 6",
         [] {
             auto m = named<CRhRdkBasicMaterial>(L"Decal");
             auto texture = imageTexture(L"/t/decal.png");
             // Setting the texture field use-alpha-channel on a diffuse texture sets useAlpha on
             // its record. Like an opacity texture, it also makes the type 6.
             texture->Fields().SetValue(L"use-alpha-channel", CRhRdkVariant(true));
             m->SetTextureForUsage(Usage::Diffuse, texture);
             return m;
         },
         [](const MaterialRecord& r) {
             ASSERT_EQ(r.textures.size(), 1u);
             EXPECT_TRUE(r.textures[0]->useAlpha);
             EXPECT_EQ(r.type, 6);
         }},
        {"channel amounts; a switched-off channel and slots without a renderer slot are skipped",
         [] {
             // The material is made directly rather than through pbr, so its unset values stay at
             // the physically based defaults.
             auto m = named<CRhRdkPhysicallyBasedMaterial>(L"Rough");
             const struct {
                 Usage usage;
                 bool on;
                 double amount;
             } slots[] = {{Usage::Bump, true, 50},          {Usage::PbrMetallic, true, 25},
                          {Usage::PbrRoughness, false, 80}, {Usage::PbrEmission, true, 300},
                          {Usage::PbrSheen, true, 100},     {Usage::PbrAmbientOcclusion, true, 70}};
             // Each slot gets a texture and channel info, with amounts as percentages. Bump 50
             // gives normalStrength 0.5, metallic 25 gives 0.25 and ambient occlusion 70 gives
             // 0.7, while emission 300 goes into light unscaled. Roughness is switched off and
             // sheen has no renderer slot, so neither yields a texture.
             for (const auto& s : slots) {
                 m->SetTextureForUsage(s.usage, imageTexture(L"/t/x.png"));
                 CRhRdkContent::TextureChannelInfo info;
                 info.m_bOn = s.on;
                 info.m_dAmount = s.amount;
                 // Channel info is keyed by the numeric value of the slot usage.
                 m->SetTextureChannelInfo(static_cast<unsigned>(s.usage), info);
             }
             return m;
         },
         [](const MaterialRecord& r) {
             EXPECT_EQ(r.normalStrength, 0.5f);
             EXPECT_EQ(r.metallic, 0.25f);
             EXPECT_EQ(r.roughness, 0.5f) << "the base colour's roughness: its texture is off";
             EXPECT_EQ(r.light, 300.0f);
             EXPECT_EQ(r.aoIntensity, 0.7f);
             std::vector<TextureType> types;
             for (auto& t : r.textures)
                 types.push_back(t->type);
             // The textures follow slot order with the skipped slots removed: normal, metallic,
             // emissive, ambient occlusion.
             EXPECT_EQ(types, (std::vector<TextureType>{TextureType::NormalTexture, TextureType::MetallicTexture,
                                                        TextureType::EmissiveTexture, TextureType::AOTexture}));
         }},
        {"a slot without a render texture falls back to the host description's texture",
         [] {
             // A plain material whose host description carries the textures, with no render
             // texture in any slot.
             auto m = named<CRhRdkPlainMaterial>(L"Imported");
             ON_Material om;
             ON_Texture diffuse;
             diffuse.m_type = ON_Texture::TYPE::bitmap_texture;
             diffuse.m_image_file_reference.SetFullPath(L"C:\\maps\\tile.png");
             // The uvw translation (0.25, 0.5) must come out as moveX 0.25 and moveY -0.5, so the
             // v offset changes sign.
             diffuse.m_uvw = ON_Xform::TranslationTransformation(0.25, 0.5, 0);
             om.AddTexture(diffuse);
             ON_Texture bump;
             bump.m_type = ON_Texture::TYPE::bump_texture;
             bump.m_bOn = false;
             om.AddTexture(bump);
             // This flag makes the diffuse texture's alpha count as transparency. Its record gets
             // useAlpha and the material becomes type 6.
             om.SetUseDiffuseTextureAlphaForObjectTransparencyTexture(true);
             m->SetMaterial(om);
             return m;
         },
         [](const MaterialRecord& r) {
             ASSERT_EQ(r.textures.size(), 1u) << "the switched-off bump texture is left out";
             const TextureRecord& t = *r.textures[0];
             EXPECT_EQ(t.path, L"C:\\maps\\tile.png");
             EXPECT_TRUE(t.localUv);
             EXPECT_EQ(t.moveX, 0.25f);
             EXPECT_EQ(t.moveY, -0.5f);
             EXPECT_TRUE(t.useAlpha);
             EXPECT_EQ(r.type, 6);
         }},
    };
    // SCOPED_TRACE tags each failure with the case description, since all cases share one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto material = c.make();
        c.check(*convert(*material));
    }
}

TEST_F(MaterialConversion, TextureWithoutRepeatKeepsThePlainPlacement)
{
    q7test::LogCapture log;
    // Zero u scale plus a u offset of 0.5 cannot be split into repeat and offset.
    ON_Xform squeezed = ON_Xform::DiagonalTransformation(0, 2, 1);
    squeezed[0][3] = 0.5;
    ON_Xform broken = ON_Xform::IdentityTransformation;
    // A NaN entry makes the transform unusable as well.
    broken[0][0] = std::numeric_limits<double>::quiet_NaN();
    // Each unusable transform falls back to the plain placement, with repeat 1, no angle or offset
    // and localUv off. It logs one warning naming the material, and the texture stays enabled.
    for (const ON_Xform& local : {squeezed, broken}) {
        auto m = named<CRhRdkBasicMaterial>(L"Flat");
        m->SetTextureForUsage(Usage::Diffuse, imageTexture(L"/t/flat.png", local));
        const auto record = convert(*m);
        ASSERT_EQ(record->textures.size(), 1u);
        const TextureRecord& t = *record->textures[0];
        EXPECT_FALSE(t.localUv);
        EXPECT_EQ(t.uTiling, 1.0f);
        EXPECT_EQ(t.vTiling, 1.0f);
        EXPECT_EQ(t.angle, 0.0f);
        EXPECT_EQ(t.moveX, 0.0f);
        EXPECT_EQ(t.moveY, 0.0f);
        EXPECT_TRUE(t.enabled);
    }
    EXPECT_EQ(log.linesWith("[warning] Material Flat").size(), 2u);
}

TEST(DecomposeMapping, RepeatRotationOffset)
{
    // Repeat (2, 3), rotated by 30 degrees about the image's centre, then moved by (0.1, 0.2).
    const double theta = 30 * ON_PI / 180;
    // Rotating about (0.5, -0.5), the image centre in this frame, adds no translation of its own.
    // The offset of the product therefore comes only from the final move.
    const ON_Xform rotation = ON_Xform::RotationTransformation(theta, ON_3dVector(0, 0, 1), ON_3dPoint(0.5, -0.5, 0));
    // Rotation applies first, then scale, then the move. decomposeMapping must recover repeat (2,
    // 3), 30 degrees and offset (0.1, 0.2) from the product.
    const ON_Xform m = ON_Xform::TranslationTransformation(0.1, 0.2, 0) * ON_Xform::DiagonalTransformation(2, 3, 1) *
                       rotation;
    const auto parts = decomposeMapping(m);
    ASSERT_TRUE(parts);
    EXPECT_NEAR(parts->repeat.x, 2, 1e-12);
    EXPECT_NEAR(parts->repeat.y, 3, 1e-12);
    EXPECT_NEAR(parts->angle, 30, 1e-9);
    EXPECT_NEAR(parts->offset.x, 0.1, 1e-12);
    EXPECT_NEAR(parts->offset.y, 0.2, 1e-12);

    // A negative rotation gives a negative angle, and rotation about the centre alone leaves the
    // offset at zero.
    const auto negative = decomposeMapping(ON_Xform::RotationTransformation(-theta, ON_3dVector(0, 0, 1), ON_3dPoint(0.5, -0.5, 0)));
    ASSERT_TRUE(negative);
    EXPECT_NEAR(negative->angle, -30, 1e-9);
    EXPECT_NEAR(negative->offset.x, 0, 1e-12);

    // A zero u repeat cannot be decomposed, so the result is empty.
    EXPECT_FALSE(decomposeMapping(ON_Xform::DiagonalTransformation(0, 1, 1)));
}

TEST(MappingTypeStat, HostKindsOneToNineAfterTheSixUvStatistics)
{
    using TYPE = ON_TextureMapping::TYPE;
    using Stat = Q7::Stats::TextureMapping;
    // No mapping gives no statistic. The other kinds map to the host kind plus six, so surface
    // parameter (kind 1) gives 7 and brep primitive (kind 8) gives 14.
    EXPECT_EQ(mappingTypeStat(TYPE::no_mapping), std::nullopt);
    EXPECT_EQ(mappingTypeStat(TYPE::srfp_mapping), std::optional<Stat>(static_cast<Stat>(7)));
    EXPECT_EQ(mappingTypeStat(TYPE::brep_mapping_primitive), std::optional<Stat>(static_cast<Stat>(14)));
#if Q7_RHINO_VERSION >= 7
    // Object-coordinate mapping (kind 9) gives 15.
    EXPECT_EQ(mappingTypeStat(TYPE::ocs_mapping), std::optional<Stat>(static_cast<Stat>(15)));
#else
    EXPECT_EQ(mappingTypeStat(TYPE::ocs_mapping), std::nullopt) << "Rhino 6 has no object-coordinate mapping";
#endif
}

TEST(ColorText, RoundsCapsAndClamps)
{
    const struct {
        ON_4fColor color;
        const wchar_t* text;
    } cases[] = {
        {{0, 0, 0}, L"#000000"},
        {{1, 0.5f, 0.25f}, L"#FF8040"},
        {{1.2f, 0.999f, 0.002f}, L"#FFFF01"},
        {{-0.5f, -0.001f, 0.5f}, L"#000080"},
    };
    // Channels scale by 255, round and clamp. 0.5 gives 127.5, rounded to 128 or 80, and 0.25
    // gives 63.75, rounded to 64 or 40. 0.999 gives 254.7, rounded to FF, and 0.002 gives 0.51,
    // rounded to 01. 1.2 caps at FF and negatives clamp to 00.
    for (const auto& c : cases)
        EXPECT_EQ(colorText(c.color), c.text);
}

TEST(StemFolderName, StemThenUnderscore)
{
    // A stem folder name is the document stem, matched case-sensitively, followed by an underscore
    // and anything after it. The underscore alone is enough, and an empty stem matches any name
    // that starts with an underscore.
    EXPECT_TRUE(isStemFolderName(L"house_textures", L"house"));
    EXPECT_TRUE(isStemFolderName(L"house_", L"house"));
    EXPECT_FALSE(isStemFolderName(L"house", L"house"));
    EXPECT_FALSE(isStemFolderName(L"House_textures", L"house"));
    EXPECT_FALSE(isStemFolderName(L"housetextures", L"house"));
    EXPECT_FALSE(isStemFolderName(L"hou", L"house"));
    EXPECT_TRUE(isStemFolderName(L"_maps", L""));
}

class TextureSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The non-ASCII folder names send every lookup through wide-string conversion. The
        // document is house.3dm, so its stem is house: house_材质 is a stem folder and
        // other_textures is not.
        project = dir / "项目";
        fs::create_directories(project / "house_材质");
        fs::create_directories(project / "other_textures");
        doc.SetPathName(stdpaths::toWide(project / "house.3dm").c_str());
    }
    // Writes a one-byte file, creating or truncating it.
    static void touch(const fs::path& file) { std::ofstream(file) << "x"; }
    std::wstring find(const std::wstring& path) { return findTextureFile(ON_wString(path), doc); }

    TempDir dir;
    fs::path project;
    CRhinoDoc doc;
};

TEST_F(TextureSearch, StemFolderBeforeDocumentFolder)
{
    touch(project / "house_材质" / "wood.jpg");
    touch(project / "wood.jpg");
    touch(project / "other_textures" / "stone.jpg");
    touch(project / "stone.jpg");
    touch(project / "brick.jpg");

    // Only the file name of the old path counts, with either Windows or POSIX separators. The copy
    // in the stem folder wins over the one beside the document.
    EXPECT_EQ(find(L"C:\\old\\maps\\wood.jpg"), stdpaths::toWide(project / "house_材质" / "wood.jpg"));
    // stone.jpg also sits in other_textures, but that folder is no stem folder, so the copy beside
    // the document is found.
    EXPECT_EQ(find(L"/old/stone.jpg"), stdpaths::toWide(project / "stone.jpg")) << "other_ is not the stem";
    EXPECT_EQ(find(L"brick.jpg"), stdpaths::toWide(project / "brick.jpg"));
    // A path that exists is kept as it is.
    const std::wstring existing = stdpaths::toWide(project / "other_textures" / "stone.jpg");
    EXPECT_EQ(find(existing), existing);
    // Found by the render development kit's own search first.
    rhinohost::RenderContentAccess::setFoundFile(doc, L"D:\\wood.jpg", L"/kit/wood.jpg");
    EXPECT_EQ(find(L"D:\\wood.jpg"), L"/kit/wood.jpg");
    rhinohost::RenderContentAccess::release(doc);
}

TEST_F(TextureSearch, NotFoundKeepsThePath)
{
    q7test::LogCapture log;
    // Folders are no images; empty, "." and ".." name no file.
    fs::create_directories(project / "house_材质" / "folder.jpg");
    // An entry beside the document whose kind cannot be read does not stop the search.
    fs::create_symlink("house_loop", project / "house_loop");
    touch(project / "tile.png");

    // A 300-character name is longer than common file systems allow. It is logged as a name that
    // cannot be searched, at warning level and not as an error.
    const std::wstring longName(300, L'a');
    for (const std::wstring& path : {std::wstring(L"/old/folder.jpg"), std::wstring(L"/old/"), std::wstring(L"/old/."),
                                     std::wstring(L"/old/.."), std::wstring(L""), L"/old/" + longName})
        EXPECT_EQ(find(path), path);
    EXPECT_EQ(find(L"/old/tile.png"), stdpaths::toWide(project / "tile.png"));
    EXPECT_FALSE(log.linesWith("cannot be searched").empty()) << "a file name too long for the file system";
    EXPECT_TRUE(log.linesWith("[error]").empty());
}

TEST_F(TextureSearch, UnsavedDocumentSearchesNothing)
{
    CRhinoDoc unsaved;
    // A document without a path has no folder to search, so the path comes back unchanged.
    EXPECT_TRUE(textureSearchFolders(unsaved).empty());
    EXPECT_EQ(findTextureFile(L"/old/wood.jpg", unsaved), L"/old/wood.jpg");

    const auto folders = textureSearchFolders(doc);
    // A saved document gives the stem folder first, then the document folder. other_textures is
    // not included.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], project / "house_材质");
    EXPECT_EQ(folders[1], project);
}

} // namespace
