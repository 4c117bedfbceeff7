// Opens a packaged scene (".q7a", a ZIP): "groupInfo.json", "icon.png" and model folders holding
// "info.json", "1.q7Mesh", "q7material.xml" and "textures/", or a single model at the top.
// Nothing is extracted to disk: entry names never become paths.
#pragma once

#include "PackageError.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace v7ireduz {

class PackageReader {
public:
    struct Limits {
        // What all entries together may inflate to; a package declaring more is refused before
        // anything is inflated.
        uint64_t totalBytes = uint64_t{4} << 30;
    };

    // What the package holds (docs/renderer.md, "Packages"). Throws PackageError naming the
    // package and the entry at fault.
    static nlohmann::json read(const std::filesystem::path& package, const Limits& limits);
    static nlohmann::json read(const std::filesystem::path& package) { return read(package, Limits{}); }
};

} // namespace v7ireduz
