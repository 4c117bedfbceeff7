// "q7material.xml": the materials of one exported model (docs/q7plugin.md, "Model files").
//   <Materials version="1">
//     <Material key="Brick_4f2a" type="0" added="1">
//       <Property name="Specular" kind="float" value="0.5"/>
#pragma once

#include "q7wire/SceneOps.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace q7wire {

struct MaterialFile {
    int32_t version = 0;
    std::vector<MaterialState> materials;
    friend bool operator==(const MaterialFile&, const MaterialFile&) = default;
};

std::string materialFileText(const MaterialFile& file);
// Throws std::runtime_error when the file cannot be written; a failed write leaves no file.
void writeMaterialFile(const std::filesystem::path& path, const MaterialFile& file);
// Throws WireError naming what is malformed.
MaterialFile readMaterialFile(std::string_view xml);

} // namespace q7wire
