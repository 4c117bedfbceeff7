// The renderer's description of a material: a key, a material type, a fixed set of named
// properties and one record per texture slot. The converters fill records from render materials
// (continuous sync and the packaged export alike); sendMaterial (q7MaterialSender.h) sends them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logging/q7LogFormatters.h"

// The renderer's texture slots. Other values can occur in a record and are refused when sent.
enum class TextureType : std::int32_t {
    DiffuseTexture = 0,
    SpecularTexture = 1,
    RoughnessTexture = 2,
    MetallicTexture = 3,
    NormalTexture = 4,
    AOTexture = 5,
    EmissiveTexture = 6,
    VideoTexture = 7,
    HeightTexture = 8,
    OpacityTexture = 9,
};

// One texture slot of one material.
struct TextureRecord {
    TextureType type;
    std::wstring path;       // full path of the image file
    float uTiling = 1.0f;    // repeat along U
    float vTiling = 1.0f;    // repeat along V
    float moveX = 0.0f;      // offset along U
    float moveY = 0.0f;      // offset along V
    float angle = 0.0f;      // rotation in degrees
    bool inverted = false;
    bool uvRepair = false;
    bool localUv = false;    // the texture carries its own UV transform (tiling, moves, angle)
    bool enabled = false;    // false: only an empty path is sent for the slot
    bool useAlpha = false;   // the image's alpha channel is used; read by the converters, not sent
    // Colour adjustments, sent for the diffuse slot only.
    std::int32_t contrast = 0;
    std::int32_t hueShift = 0;
    std::int32_t saturation = 0;
    std::int32_t brightness = 0;
};

// One material. The comment after a field names the renderer property that carries it.
struct MaterialRecord {
    std::wstring instanceId = L"Default material";  // the source material's identity; not sent
    std::wstring key = L"Default material";          // names the material in material and mesh calls
    std::wstring name;                               // "name"
    std::wstring furnitureKey;                       // "KeyForFurniture"
    std::int32_t type = 0;                           // 0 default, 1 transparent, 6 transparency texture
    std::wstring diffuseColor = L"FFFFFF";           // "Diffuse (Color)": six hex digits, "#" optional
    bool emissiveOn = false;                         // "EmissiveSwitcher"
    std::wstring emissiveColor = L"000000";          // "Emissive Color"
    float light = 0.0f;                              // "Light": emission strength
    float opacity = 1.0f;                            // "Opacity " (the key ends in a blank)
    float roughness = 0.4f;                          // "Roughness Map (opacity)"
    float aoIntensity = 0.0f;                        // "AOIntensity"
    float normalStrength = 0.1f;                     // "Normal Map (opacity)"
    float metallic = 0.0f;                           // "Metallic"
    float specular = 0.3f;                           // "Specular"
    float refraction = 1.52f;                        // "Refraction": index of refraction
    bool globalUv = true;                            // "Global_UV"
    bool uvRepair = false;                           // "UV_Repair"
    std::vector<std::unique_ptr<TextureRecord>> textures;  // sent in this order
};

std::unique_ptr<MaterialRecord> makeMaterialRecord();
std::unique_ptr<TextureRecord> makeTextureRecord(TextureType type);

// Messages show a texture type by its name, or by its number with "{:d}" (and for values
// without a name).
template <>
struct Q7EnumNames<TextureType> {
    static const char* name(TextureType type);
};
template <>
struct fmt::formatter<TextureType> : Q7EnumFormatter<TextureType> {};
