// One entry of an archive as planned before packing: where its bytes come from.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace archive {

struct PlannedEntry {
    std::string source;      // the file or folder on disk
    std::string name;        // UTF-8 entry name; folders end with '/'
    bool directory = false;
    uint64_t size = 0;       // bytes of a file, as seen when planning
    time_t modified = 0;
    unsigned mode = 0;       // permission bits
    bool precompressed = false;  // content that deflate does not shrink (images)
};

} // namespace archive
