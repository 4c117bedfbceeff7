// Names and values of the usage statistics a continuous-sync session reports when its document
// closes.
#pragma once

#include <string>
#include <vector>

// The name of a Q7::Stats::TextureMapping kind; "" for a value that names none. Safe to call from
// any thread, the first call included.
const std::string& textureMappingName(int kind);

// The name of each light type code ("Point", "Spot", "Linear", "Rectangle" for 0 to 3), in the
// codes' order. A code without a name is logged as an error and named "".
std::vector<std::string> lightTypeNames(const std::vector<int>& codes);

// The distinct file-name extensions of the texture paths, without their dot, in the file
// system's code page, sorted. A path without an extension adds nothing.
std::vector<std::string> textureFileFormats(const std::vector<std::wstring>& paths);
