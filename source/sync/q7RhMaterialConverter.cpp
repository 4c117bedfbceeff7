/*
 * Turns a Rhino render material into a MaterialRecord in a fixed order: setIdentity names and keys
 * it, the document's default material stops there, then one of the physically based, basic or
 * plain setters fills the colours and factors, and addTextures walks the slot list, asking the
 * virtual hooks for each texture's path and placement. The free functions are the pieces these
 * steps share: splitting a texture transform into repeat, angle and offset, writing colours as hex
 * text, mapping slots to texture records and channel amounts, and finding an image file that is no
 * longer where its path says. Later steps overwrite earlier ones, so a channel amount replaces a
 * setter's value, and a diffuse texture's alpha sets the type last.
 */
#include "q7RhMaterialConverter.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <system_error>

#include <fmt/xchar.h>

#include "RhRdkBasicMaterial.h"
#include "RhRdkFunctions.h"
#include "RhRdkSimulatedTexture.h"
#include "RhRdkUuid.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkFileUtilities.h"

namespace fs = std::filesystem;
using Usage = CRhRdkMaterial::ChildSlotUsage;

namespace {

// A diffuse texture sets the material colour to this, so the texture's own colours reach the
// renderer untinted.
const wchar_t kWhite[] = L"#FFFFFF";

// Values this close to zero count as zero in the material settings.
constexpr double kOpacityEpsilon = 0x1p-32;
// The plain kind's transparency threshold: a transparency of 0.00005 counts as none there, while
// the other kinds compare against the far smaller kOpacityEpsilon (2 to the power -32).
constexpr double kPlainTransparencyEpsilon = 0.0001;

bool isNeutral(const TextureMappingParts& parts)
{
    // The comparisons are exact: a repeat of 1.0000001 already counts as a placement of its own.
    return parts.repeat == ON_2dPoint(1, 1) && parts.angle == 0 && parts.offset == ON_2dPoint(0, 0);
}

#if Q7_RHINO_VERSION == 6
// The Rhino 6 host describes colours in 8-bit components only: they are written as they are.
std::wstring hostColorText(const ON_Color& color)
{
    // Each component is already 0..255, so no rounding is needed: red 255, green 128, blue 0 gives
    // "#FF8000".
    return fmt::format(L"#{:02X}{:02X}{:02X}", color.Red(), color.Green(), color.Blue());
}

// Alpha is ignored; any non-zero red, green or blue counts, so an emission colour of (0, 0, 1)
// switches emission on.
bool anyComponent(const ON_Color& color) { return color.Red() + color.Green() + color.Blue() != 0; }
#else
// The 8-bit colour goes through 0..1 fractions and colorText's rounding, which gives back the same
// two hex digits per component.
std::wstring hostColorText(const ON_Color& color) { return colorText(ON_4fColor(color)); }

bool anyComponent(const ON_Color& color)
{
    const ON_4fColor fraction(color);
    // Fractions are never negative here, so the sum is zero only when all three components are
    // zero.
    return fraction.Red() + fraction.Green() + fraction.Blue() != 0;
}
#endif

} // namespace

std::optional<TextureMappingParts> decomposeMapping(const ON_Xform& m)
{
    // su and sv are the lengths of the first two rows' u and v parts, so a rotation leaves them
    // unchanged and a scale shows as the repeat.
    const double su = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    const double sv = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    // Written as !(su > 0) so a NaN length fails as well as zero; sv may be zero. A NaN or
    // infinite entry anywhere in these rows or translations gives no placement.
    if (!(su > 0) || !std::isfinite(su) || !std::isfinite(sv) || !std::isfinite(m[0][3]) || !std::isfinite(m[1][3]))
        return std::nullopt;

    // The clamp keeps rounding (a ratio of 1.0000000001) from making acos return NaN. acos alone
    // gives 0..180 degrees; the sign of the row's second entry picks the direction.
    double theta = std::acos(std::clamp(m[0][0] / su, -1.0, 1.0));
    if (m[0][1] / su > 0)
        theta = -theta;

    // The offset is measured from where the repeat and the rotation about the image's centre
    // alone would put the image.
    const ON_Xform rotation = ON_Xform::RotationTransformation(theta, ON_3dVector(0, 0, 1), ON_3dPoint(0.5, -0.5, 0));
    // The z scale of 0 drops z; only the u and v translations of placed are read below.
    const ON_Xform placed = ON_Xform::DiagonalTransformation(su, sv, 0) * rotation;

    // Example: rows (2, 0, 0, 0.3) and (0, 2, 0, 0.1) give su = sv = 2 and theta 0, so placed has
    // no translation and the parts are repeat (2, 2), angle 0, offset (0.3, 0.1).
    TextureMappingParts parts;
    parts.repeat = ON_2dPoint(su, sv);
    parts.angle = theta * 180.0 / ON_PI;
    // The offset is what the matrix moves beyond the rotation about (0.5, -0.5) and the repeat, so
    // a pure rotation about that point gives offset zero.
    parts.offset = ON_2dPoint(m[0][3] - placed[0][3], m[1][3] - placed[1][3]);
    return parts;
}

std::wstring colorText(const ON_4fColor& color)
{
    auto component = [](float value) {
        // Rounded then clamped: 0.5 gives 128 ("80"), 1.2 gives 306 and is capped at 255 ("FF"),
        // -0.1 gives 0 ("00").
        const long v = std::lround(value * 255.0);
        return static_cast<unsigned>(std::clamp(v, 0L, 255L));
    };
    return fmt::format(L"#{:02X}{:02X}{:02X}", component(color.Red()), component(color.Green()),
                       component(color.Blue()));
}

const std::vector<Usage>& materialTextureUsages()
{
    // Every slot but "other" (0x10) and smudge (0x400000), which no renderer slot takes.
    static const std::vector<Usage> usages = {
        Usage::Diffuse,
        Usage::Transparency,
        Usage::Bump,
        Usage::Environment,
        Usage::PbrSubsurface,
        Usage::PbrSubsurfaceScattering,
        Usage::PbrSubsurfaceScatteringRadius,
        Usage::PbrMetallic,
        Usage::PbrSpecular,
        Usage::PbrSpecularTint,
        Usage::PbrRoughness,
        Usage::PbrAnisotropic,
        Usage::PbrAnisotropicRotation,
        Usage::PbrSheen,
        Usage::PbrSheenTint,
        Usage::PbrClearcoat,
        Usage::PbrClearcoatRoughness,
        Usage::PbrOpacityIor,
        Usage::PbrOpacityRoughness,
        Usage::PbrEmission,
        Usage::PbrAmbientOcclusion,
        Usage::PbrDisplacement,
        Usage::PbrClearcoatBump,
        Usage::PbrAlpha,
    };
    // A function-local static built once; addTextures visits slots in this order, so the record's
    // textures come out in it.
    return usages;
}

std::unique_ptr<TextureRecord> textureRecordForUsage(Usage usage)
{
    // Nine usages have a renderer texture type; every other listed slot gets null and is skipped
    // by addTextures. Transparency and PbrAlpha both make an opacity texture, so a material with
    // textures in both slots gets two opacity records.
    switch (usage) {
    case Usage::Diffuse: return makeTextureRecord(TextureType::DiffuseTexture);
    case Usage::Transparency: return makeTextureRecord(TextureType::OpacityTexture);
    case Usage::Bump: return makeTextureRecord(TextureType::NormalTexture);
    case Usage::PbrMetallic: return makeTextureRecord(TextureType::MetallicTexture);
    case Usage::PbrSpecular: return makeTextureRecord(TextureType::SpecularTexture);
    case Usage::PbrRoughness: return makeTextureRecord(TextureType::RoughnessTexture);
    case Usage::PbrEmission: return makeTextureRecord(TextureType::EmissiveTexture);
    case Usage::PbrAmbientOcclusion: return makeTextureRecord(TextureType::AOTexture);
    case Usage::PbrAlpha: return makeTextureRecord(TextureType::OpacityTexture);
    default: return nullptr;
    }
}

void applyChannelAmount(Usage usage, const CRhRdkContent::TextureChannelInfo& channel, MaterialRecord& material)
{
    // A percentage: 100 becomes 1.0 for the factors below. Emission takes it unscaled, so 100 sets
    // light to 100. It overwrites what the kind's setter wrote, such as setPhysicallyBased's
    // roughness.
    const double amount = channel.m_dAmount;
    switch (usage) {
    // The texture gives the colour: the material's own colour would tint it.
    case Usage::Diffuse: material.diffuseColor = kWhite; break;
    case Usage::Transparency:
    // The opacity slots set type 6 whatever the amount is.
    case Usage::PbrAlpha: material.type = 6; break;
    case Usage::Bump: material.normalStrength = static_cast<float>(amount * 0.01); break;
    case Usage::PbrMetallic: material.metallic = static_cast<float>(amount * 0.01); break;
    case Usage::PbrSpecular: material.specular = static_cast<float>(amount * 0.01); break;
    case Usage::PbrRoughness: material.roughness = static_cast<float>(amount * 0.01); break;
    case Usage::PbrEmission: material.light = static_cast<float>(amount); break;
    case Usage::PbrAmbientOcclusion: material.aoIntensity = static_cast<float>(amount * 0.01); break;
    default: break;
    }
}

std::optional<Q7::Stats::TextureMapping> mappingTypeStat(ON_TextureMapping::TYPE type)
{
    // The host's mapping type as an integer; only the range check and the fixed shift of 6 decide
    // the result.
    const int kind = static_cast<int>(type);
#if Q7_RHINO_VERSION == 6
    // Object-coordinate mappings (kind 9) came with Rhino 7.
    constexpr int kLastKind = 8;
#else
    constexpr int kLastKind = 9;
#endif
    // Kind 0 and any kind past the last one the host knows give no statistic.
    if (kind < 1 || kind > kLastKind)
        return std::nullopt;
    // Kind 1 becomes the statistics value 7, kind 9 the value 15.
    return static_cast<Q7::Stats::TextureMapping>(kind + 6);
}

bool isStemFolderName(const std::wstring& folderName, const std::wstring& stem)
{
    // The comparison is case-sensitive: for stem "house", "house_tex" and "house_" pass,
    // "House_tex" and "housex_a" fail.
    if (folderName.compare(0, stem.size(), stem) != 0 || folderName.size() < stem.size())
        return false;
    // The remainder after the stem must start with an underscore; a bare "house" has no remainder
    // and fails.
    static const std::wregex rest(L"_.*", std::regex::ECMAScript);
    // Built once and shared; the match runs over the name from just past the stem.
    return std::regex_match(folderName.begin() + static_cast<std::ptrdiff_t>(stem.size()), folderName.end(), rest);
}

std::vector<fs::path> textureSearchFolders(const CRhinoDoc& doc)
{
    std::vector<fs::path> folders;
    const std::wstring pathName = doc.GetPathName();
    // An unsaved document has no folder to search, so only the earlier lookups in findTextureFile
    // can find its textures.
    if (pathName.empty())
        return folders;
    const fs::path documentPath = stdpaths::fromWide(pathName);
    const fs::path parent = documentPath.parent_path();
    // The stem drops the extension: "house.3dm" gives "house".
    const std::wstring stem = stdpaths::toWide(documentPath.stem());

    std::error_code ec;
    // A missing folder is not worth a warning; any other error reading it is logged and nothing is
    // searched.
    if (parent.empty() || !fs::is_directory(parent, ec)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            Q7_LOG_WARN("Texture folder {} cannot be read: {}", parent.string(), ec.message());
        return folders;
    }

    // An unreadable entry or folder is passed over: a texture is then simply not found there.
    fs::directory_iterator it(parent, fs::directory_options::skip_permission_denied, ec);
    // increment(ec) stops the loop on the first error instead of throwing; folders found until
    // then are kept.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        // An entry whose type cannot be read reports false here with its error left in entryError,
        // so it is passed over without ending the walk.
        if (!it->is_directory(entryError))
            continue;
        if (isStemFolderName(stdpaths::toWide(it->path().filename()), stem))
            folders.push_back(it->path());
    }
    // The order of the stem folders is whatever the directory iteration gives.
    if (ec)
        Q7_LOG_WARN("Texture folder {} cannot be read: {}", parent.string(), ec.message());
    // Added last even after an iteration error, so the document's folder is searched after every
    // stem folder.
    folders.push_back(parent);
    return folders;
}

std::wstring findTextureFile(const ON_wString& path, const CRhinoDoc& doc)
{
    // The path as given wins, then the render kit's own search; only when both fail is the file
    // name looked for beside the document.
    if (CRhinoFileUtilities::FileExists(path))
        return path.str();
    ON_wString found;
    if (RhRdkFindFile(doc.RuntimeSerialNumber(), path, found))
        return found.str();

    const std::wstring& text = path.str();
    // Both separators are accepted, so "C:\tex/wood.jpg" gives "wood.jpg".
    const size_t slash = text.find_last_of(L"\\/");
    const std::wstring fileName = slash == std::wstring::npos ? text : text.substr(slash + 1);
    // A path ending in a separator, "." or ".." names no file, so there is nothing to search for
    // and the path is returned unchanged.
    if (fileName.empty() || fileName == L"." || fileName == L"..")
        return text;

    for (const fs::path& folder : textureSearchFolders(doc)) {
        const fs::path candidate = folder / stdpaths::fromWide(fileName);
        std::error_code ec;
        // Only a file will do: a folder of the same name is no image.
        if (fs::is_regular_file(candidate, ec))
            return stdpaths::toWide(candidate);
        // A missing file or a path through a non-folder is the ordinary miss; only other errors
        // are logged, and the search goes on with the next folder.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            Q7_LOG_WARN("Texture folder {} cannot be searched: {}", folder.string(), ec.message());
    }
    // Not found anywhere: the original path goes out as it is.
    return text;
}

void Q7RhMaterialConverter::buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record) const
{
    // Runs first so the default material keeps the key and instance id it computes; only name and
    // furnitureKey are replaced below.
    setIdentity(material, record);
    if (isDocumentDefault(material)) {
        record.name = L"DefaultMaterial";
        record.furnitureKey = L"_0000";
        // The default material gets no colours, factors or textures.
        return;
    }

    ON_Material om;
    // The host description gives the values the basic and plain setters read and the textures of
    // slots without a render texture.
    material.ToOnMaterial(om, 1, -1, nullptr);
    record.furnitureKey = record.key;
#if Q7_RHINO_VERSION >= 7
    // Rhino 7 and later only: a physically based description takes precedence over the basic and
    // plain kinds.
    if (const auto pbr = om.PhysicallyBased())
        setPhysicallyBased(*pbr, record);
    else
#endif
    if (dynamic_cast<const CRhRdkBasicMaterial*>(&material))
        setBasic(material, om, record);
    else
        setPlain(material, om, record);

    addTextures(material, om, record);
    // Runs after all textures so a diffuse texture using its alpha sets type 6 over the type 1 an
    // opacity may have set.
    for (const auto& texture : record.textures)
        if (texture->type == TextureType::DiffuseTexture && texture->useAlpha)
            record.type = 6;
}

void Q7RhMaterialConverter::setIdentity(const CRhRdkMaterial& material, MaterialRecord& record) const
{
    std::wstring name = material.InstanceName().str();
    // A "/" in the name would end up in the key; "Wood/Oak" becomes "Wood@Oak".
    std::replace(name.begin(), name.end(), L'/', L'@');
    record.name = name;
    record.instanceId = CRhRdkUuid(material.InstanceId()).String(36).str();
    // The name plus the id's first four characters: "Wood@Oak" with an id beginning "1a2b" gives
    // "Wood@Oak_1a2b". Two materials sharing both share a key; an empty id gives the bare name.
    record.key = record.instanceId.empty() ? name : name + L"_" + record.instanceId.substr(0, 4);
    record.furnitureKey = record.key;
}

bool Q7RhMaterialConverter::isDocumentDefault(const CRhRdkMaterial& material) const
{
    // Compared by instance id only; the continuous-sync converter also matches the document's
    // default material by pointer.
    return material.InstanceId() == uuidDefaultMaterialInstance;
}

#if Q7_RHINO_VERSION >= 7
void Q7RhMaterialConverter::setPhysicallyBased(const ON_PhysicallyBasedMaterial& p, MaterialRecord& record) const
{
    record.diffuseColor = colorText(p.BaseColor());
    record.emissiveColor = colorText(p.Emission());
    record.light = 10;
    // Judged on the hex text, so an emission too dim to round above 00 in every component counts
    // as off.
    record.emissiveOn = record.emissiveColor != L"#000000";
    // The record keeps transparency, the complement of the opacity: opacity 0.75 gives 0.25 and
    // type 1, full opacity gives 0 and leaves the type.
    record.opacity = static_cast<float>(1.0 - p.Opacity());
    if (std::fabs(record.opacity) > kOpacityEpsilon)
        record.type = 1;
    record.roughness = static_cast<float>(p.Roughness());
    record.metallic = static_cast<float>(p.Metallic());
    // Specular above 1 is capped at 1; the other factors are passed as they are.
    record.specular = static_cast<float>(std::min(p.Specular(), 1.0));
    record.refraction = static_cast<float>(p.OpacityIOR());
}
#endif

void Q7RhMaterialConverter::setBasic(const CRhRdkMaterial& material, const ON_Material& om,
                                     MaterialRecord& record) const
{
    // Only called after the dynamic_cast in buildMaterialRecord succeeded, so this static_cast is
    // sound.
    const auto& basic = static_cast<const CRhRdkBasicMaterial&>(material);
    record.diffuseColor = hostColorText(basic.DiffuseColor());
    record.emissiveColor = hostColorText(basic.EmissionColor());
    record.emissiveOn = anyComponent(basic.EmissionColor());
    record.light = 10;
    record.opacity = static_cast<float>(basic.Transparency());
    if (std::fabs(record.opacity) > kOpacityEpsilon)
        record.type = 1;
    record.specular = static_cast<float>(basic.Reflectivity());
    record.refraction = static_cast<float>(basic.IOR());
    // Roughness comes from the host description's glossiness, not from the basic material itself.
    record.roughness = static_cast<float>(om.m_reflection_glossiness);
    // Gem and glass are tested before metal, so a material that smells like both glass and metal
    // takes the glass colour and no metallic.
    if (material.SmellsLikeGem() || material.SmellsLikeGlass()) {
        record.diffuseColor = hostColorText(basic.TransparencyColor());
        record.specular = 0.5f;
    } else if (material.SmellsLikeMetal()) {
        record.diffuseColor = hostColorText(basic.ReflectivityColor());
        record.metallic = 1.0f;
        record.specular = 0.5f;
    }
}

void Q7RhMaterialConverter::setPlain(const CRhRdkMaterial& material, const ON_Material& om,
                                     MaterialRecord& record) const
{
    // Reset first: opacity stays 0 unless the transparency passes the threshold.
    record.opacity = 0;
    if (std::fabs(om.Transparency()) > kPlainTransparencyEpsilon) {
        record.opacity = static_cast<float>(om.Transparency());
        record.type = 1;
    }
    record.diffuseColor = hostColorText(om.Diffuse());
    record.emissiveColor = hostColorText(om.Emission());
    record.emissiveOn = anyComponent(om.Emission());
    record.light = 10;
    record.roughness = static_cast<float>(om.m_reflection_glossiness);
    record.specular = static_cast<float>(om.Reflectivity());
    record.refraction = static_cast<float>(om.m_fresnel_index_of_refraction);
    // Same gem, glass and metal rules as setBasic, with the colours taken from the host
    // description.
    if (material.SmellsLikeGem() || material.SmellsLikeGlass()) {
        record.diffuseColor = hostColorText(om.TransparentColor());
        record.specular = 0.5f;
    } else if (material.SmellsLikeMetal()) {
        record.diffuseColor = hostColorText(om.ReflectionColor());
        record.metallic = 1.0f;
        record.specular = 0.5f;
    }
}

void Q7RhMaterialConverter::addTextures(const CRhRdkMaterial& material, const ON_Material& om,
                                        MaterialRecord& record) const
{
    for (const Usage usage : materialTextureUsages()) {
        CRhRdkContent::TextureChannelInfo channel;
        // A channel that is reported and switched off is skipped; when no channel info is reported
        // the slot is still looked at, with the channel as constructed.
        if (material.GetTextureChannelInfo(usage, channel) && !channel.m_bOn)
            continue;

        std::unique_ptr<TextureRecord> texture;
        // The slot's child counts only if it is a render texture; anything else, or no child,
        // falls to the host description below.
        if (const auto* rdkTexture = dynamic_cast<const CRhRdkTexture*>(material.GetTextureForUsage(usage))) {
            texture = textureRecordForUsage(usage);
            // Checked before applyChannelAmount, so a slot the renderer has no texture for never
            // changes the material.
            if (!texture)
                continue;
            applyChannelAmount(usage, channel, record);
            if (usage == Usage::Diffuse)
                if (const auto* field = rdkTexture->Fields().FindField(L"use-alpha-channel"))
                    texture->useAlpha = field->Value().AsBool();
            buildTextureRecord(material, *rdkTexture, *texture);
        } else {
            // A slot without a render texture may still have a texture in the host description.
            const int index = om.FindTexture(nullptr, CRhRdkMaterial::TextureTypeFromUsage(usage), -1);
            // A switched-off or missing host texture leaves the slot out altogether.
            if (index < 0 || !om.m_textures[index].m_bOn)
                continue;
            texture = textureRecordForUsage(usage);
            if (!texture)
                continue;
            applyChannelAmount(usage, channel, record);
            buildFileTextureRecord(material, om.m_textures[index], *texture);
            if (usage == Usage::Diffuse)
                texture->useAlpha = om.UseDiffuseTextureAlphaForObjectTransparencyTexture();
        }
        texture->enabled = true;
        // Reached only for records a hook has filled; each goes into the material in slot order.
        record.textures.push_back(std::move(texture));
    }
}

void Q7RhMaterialConverter::buildTextureRecord(const CRhRdkMaterial& material, const CRhRdkTexture& texture,
                                               TextureRecord& record) const
{
#if Q7_RHINO_VERSION >= 8
    // The Rhino 8 simulation is given the document, earlier builds construct it without one.
    CRhRdkSimulatedTexture simulation(&doc);
#else
    CRhRdkSimulatedTexture simulation;
#endif
    // The simulation gives the texture's file name and its local mapping transform, the two things
    // the record needs.
    texture.SimulateTexture(simulation, 1, -1, nullptr);
    record.path = findTextureFile(simulation.Filename(), doc);
    // always true: a render texture's placement is written even when it is neutral.
    applyTextureMapping(material, simulation.LocalMappingTransform(), record, true);
    // Only render textures clear uvRepair; records from the host description keep their value.
    record.uvRepair = false;
}

void Q7RhMaterialConverter::buildFileTextureRecord(const CRhRdkMaterial& material, const ON_Texture& texture,
                                                   TextureRecord& record) const
{
    record.path = findTextureFile(texture.m_image_file_reference.FullPath(), doc);
    // always false: a neutral host transform leaves the record's tiling, angle and offset as they
    // were.
    applyTextureMapping(material, texture.m_uvw, record, false);
}

void Q7RhMaterialConverter::applyTextureMapping(const CRhRdkMaterial& material, const ON_Xform& mapping,
                                                TextureRecord& record, bool always) const
{
    // A placement whose repeat fails decomposeMapping leaves every placement field as the record
    // had it.
    const auto parts = decomposeMapping(mapping);
    if (!parts) {
        // A texture squeezed to nothing along u (or with a broken transform) has no placement to
        // send: it goes with the plain placement rather than with undefined numbers.
        Q7_LOG_WARN("Material {}: texture {} has a placement without a repeat; sent without one",
                    material.InstanceName(), record.type);
        return;
    }
    const bool neutral = isNeutral(*parts);
    // Without always, a neutral placement only sets localUv and writes nothing else.
    if (!always && neutral) {
        record.localUv = false;
        return;
    }
    // With always, a neutral placement is still written (repeat 1, angle 0, offset 0) and localUv
    // is false.
    record.localUv = !neutral;
    record.uTiling = static_cast<float>(parts->repeat.x);
    record.vTiling = static_cast<float>(parts->repeat.y);
    // Angle and v offset change sign on the way out: repeat (2, 3), angle 30 and offset (0.1, 0.2)
    // become tiling 2 and 3, angle -30, moveX 0.1 and moveY -0.2.
    record.angle = static_cast<float>(-parts->angle);
    record.moveX = static_cast<float>(parts->offset.x);
    record.moveY = static_cast<float>(-parts->offset.y);
}
