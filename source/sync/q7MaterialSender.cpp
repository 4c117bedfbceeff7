/*
 * Writes a MaterialRecord to the renderer through the Q7Plugin material property calls.
 * sendMaterial resets and adds the material under its key, sets the scalar properties, then passes
 * each texture to sendTexture. sendTexture takes the slot's path key from slotKeyTable and either
 * sends the diffuse keys itself, sends only a path for video and height, or hands the other slots
 * to sendTextureWithSuffix, whose keys end in the slot's suffix. Both tables are function-local
 * statics, built on first call.
 */
#include "q7MaterialSender.h"

#include <map>
#include <stdexcept>

#include <fmt/format.h>

namespace {

// Gives a path property key for each of the ten TextureType values; a type absent here is what
// textureSlotKeys refuses.
const std::map<TextureType, std::wstring>& slotKeyTable()
{
    static const std::map<TextureType, std::wstring> table = {
        {TextureType::DiffuseTexture, L"Diffuse Map"},    {TextureType::SpecularTexture, L"SpecularMap"},
        {TextureType::RoughnessTexture, L"Roughness Map"}, {TextureType::MetallicTexture, L"MetallicMap"},
        {TextureType::NormalTexture, L"Normal Map One"},  {TextureType::AOTexture, L"AOMap"},
        {TextureType::EmissiveTexture, L"EmissiveMask"},  {TextureType::VideoTexture, L"VideoTexture"},
        {TextureType::HeightTexture, L"Height Map"},      {TextureType::OpacityTexture, L"OpacityMap"},
    };
    return table;
}

// Suffix of the per-texture property keys of the slots that have them; the diffuse slot has keys
// of its own and the video and height slots send their path only.
const std::map<TextureType, std::wstring>& suffixTable()
{
    static const std::map<TextureType, std::wstring> table = {
        {TextureType::SpecularTexture, L"S"}, {TextureType::RoughnessTexture, L"R"},
        {TextureType::MetallicTexture, L"M"}, {TextureType::NormalTexture, L"N"},
        {TextureType::AOTexture, L"A"},       {TextureType::EmissiveTexture, L"EM"},
        {TextureType::OpacityTexture, L"T"},
    };
    return table;
}

// Boolean properties travel as int properties holding 0 or 1.
int flag(bool value) { return value ? 1 : 0; }

void setString(SessionHandle s, const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    Q7SetMaterialStringProperty(s, key.c_str(), name.c_str(), value.c_str());
}

void setInt(SessionHandle s, const std::wstring& key, const std::wstring& name, int value)
{
    Q7SetMaterialIntProperty(s, key.c_str(), name.c_str(), value);
}

void setFloat(SessionHandle s, const std::wstring& key, const std::wstring& name, float value)
{
    Q7SetMaterialFloatProperty(s, key.c_str(), name.c_str(), value);
}

// The texture's own UV transform, under the slot's suffix.
void sendLocalUv(SessionHandle s, const std::wstring& key, const TextureRecord& texture, const std::wstring& suffix)
{
    // Six keys, each name ending in the suffix: for the emissive slot, for example, UV_Repair_EM,
    // Utiling_EM, Vtiling_EM, Xmove_EM, Ymove_EM and UVAngle_EM.
    setInt(s, key, L"UV_Repair_" + suffix, flag(texture.uvRepair));
    setFloat(s, key, L"Utiling_" + suffix, texture.uTiling);
    setFloat(s, key, L"Vtiling_" + suffix, texture.vTiling);
    setFloat(s, key, L"Xmove_" + suffix, texture.moveX);
    setFloat(s, key, L"Ymove_" + suffix, texture.moveY);
    setFloat(s, key, L"UVAngle_" + suffix, texture.angle);
}

} // namespace

const std::wstring& textureSlotKeys(const TextureRecord& texture)
{
    const auto& table = slotKeyTable();
    const auto it = table.find(texture.type);
    if (it == table.end())
        throw std::runtime_error(fmt::format("Invalid TextureType {}", texture.type));
    return it->second;
}

void sendMaterial(SessionHandle session, const MaterialRecord& material)
{
    const std::wstring& key = material.key;
    // Every send begins with reset and add under the same key before any property is set, whether
    // or not the key was sent before.
    Q7ResetMaterial(session, key.c_str());
    Q7AddMaterial(session, key.c_str());
    Q7SetMaterialType(session, key.c_str(), material.type);
    setString(session, key, L"name", material.name);
    setString(session, key, L"Diffuse (Color)", material.diffuseColor);
    setFloat(session, key, L"Roughness Map (opacity)", material.roughness);
    setFloat(session, key, L"Specular", material.specular);
    setFloat(session, key, L"Metallic", material.metallic);
    setFloat(session, key, L"Normal Map (opacity)", material.normalStrength);
    setFloat(session, key, L"AOIntensity", material.aoIntensity);
    setFloat(session, key, L"Opacity ", material.opacity);
    setFloat(session, key, L"Refraction", material.refraction);
    setInt(session, key, L"EmissiveSwitcher", flag(material.emissiveOn));
    setInt(session, key, L"Global_UV", flag(material.globalUv));
    setFloat(session, key, L"Light", material.light);
    setString(session, key, L"Emissive Color", material.emissiveColor);
    setInt(session, key, L"UV_Repair", flag(material.uvRepair));
    // MaintainUV has no field in the record: it is always sent as 1.
    setInt(session, key, L"MaintainUV", 1);
    setString(session, key, L"KeyForFurniture", material.furnitureKey);
    for (const auto& texture : material.textures)
        sendTexture(session, key, *texture);
}

void sendTexture(SessionHandle session, const std::wstring& key, const TextureRecord& texture)
{
    // Every texture goes with its own UV transform, whatever the converter decided; the record
    // the material holds stays as it was.
    TextureRecord sent = texture;
    // Since localUv is now true, Local_UV_D and Local_UV_<suffix> always carry 1, and the six UV
    // keys always follow for every enabled diffuse or suffixed slot that comes through here.
    sent.localUv = true;

    const std::wstring& pathKey = textureSlotKeys(sent);
    // Example: an enabled diffuse record sends its path under Diffuse Map, then IsInverted_D, the
    // four colour adjustments, Local_UV_D as 1 and the six UV keys with suffix D. A disabled one
    // sends an empty Diffuse Map only.
    switch (sent.type) {
    case TextureType::DiffuseTexture:
        if (!sent.enabled) {
            setString(session, key, pathKey, L"");
            return;
        }
        setString(session, key, pathKey, sent.path);
        setInt(session, key, L"IsInverted_D", flag(sent.inverted));
        setInt(session, key, L"Contrast_Tex", sent.contrast);
        setInt(session, key, L"HueShift_Tex", sent.hueShift);
        setInt(session, key, L"Saturation_Tex", sent.saturation);
        setInt(session, key, L"Brightness_Tex", sent.brightness);
        setInt(session, key, L"Local_UV_D", flag(sent.localUv));
        if (sent.localUv)
            sendLocalUv(session, key, sent, L"D");
        return;
    case TextureType::VideoTexture:
    case TextureType::HeightTexture:
        // Video and height slots send no key besides the path, so their tiling, moves and flags
        // are not sent.
        setString(session, key, pathKey, sent.enabled ? sent.path : std::wstring());
        return;
    default:
        sendTextureWithSuffix(session, key, sent);
        return;
    }
}

void sendTextureWithSuffix(SessionHandle session, const std::wstring& key, const TextureRecord& texture)
{
    const std::wstring& pathKey = textureSlotKeys(texture);
    if (!texture.enabled) {
        setString(session, key, pathKey, L"");
        return;
    }
    // Reached only when enabled; at() throws std::out_of_range for a type missing from
    // suffixTable, such as video, height or diffuse passed here directly.
    const std::wstring& suffix = suffixTable().at(texture.type);
    setString(session, key, pathKey, texture.path);
    setInt(session, key, L"IsInverted_" + suffix, flag(texture.inverted));
    setInt(session, key, L"Local_UV_" + suffix, flag(texture.localUv));
    // For a record coming from sendTexture, localUv is always true; a direct caller with localUv
    // false gets Local_UV_<suffix> as 0 and no UV keys.
    if (texture.localUv)
        sendLocalUv(session, key, texture, suffix);
}
