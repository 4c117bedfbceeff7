/*
 * Creates material and texture records with their declared defaults, and gives texture types their
 * names for log and error messages.
 */
#include "q7MaterialRecord.h"

#include <iterator>

std::unique_ptr<MaterialRecord> makeMaterialRecord() { return std::make_unique<MaterialRecord>(); }

std::unique_ptr<TextureRecord> makeTextureRecord(TextureType type)
{
    auto record = std::make_unique<TextureRecord>();
    record->type = type;
    return record;
}

const char* Q7EnumNames<TextureType>::name(TextureType type)
{
    static constexpr const char* names[] = {"DiffuseTexture",  "SpecularTexture", "RoughnessTexture",
                                            "MetallicTexture", "NormalTexture",   "AOTexture",
                                            "EmissiveTexture", "VideoTexture",    "HeightTexture",
                                            "OpacityTexture"};
    // The array follows the enum values 0 to 9; any other value, negative or past the end, gets
    // nullptr.
    const auto i = static_cast<std::int32_t>(type);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(names)) ? names[i] : nullptr;
}
