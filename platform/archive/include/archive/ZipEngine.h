// The boundary between the writer's front (linked into its users) and the compression library
// (loaded at run time from a file, see ArchiveLibrary). Both sides are built together; the
// version number guards against a library file from another build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace archive {

inline constexpr int kZipEngineInterfaceVersion = 1;

// One packing run: what to add, where to write it and whom to tell.
struct ZipJob {
    struct Input {
        std::string path;  // UTF-8
        bool directory = false;
    };
    std::vector<Input> inputs;  // in the order they were added
    std::string output;         // UTF-8
    unsigned threads = 1;
    uint64_t chunkSize = 0;     // 0: the library's default
    std::function<void(uint64_t)> total;
    std::function<bool(uint64_t)> progress;
};

class ZipEngine {
public:
    virtual ~ZipEngine() = default;
    // Writes the archive, or throws ArchiveError and leaves no output file behind.
    virtual void compress(const ZipJob& job) = 0;
};

} // namespace archive

// The one symbol the library file exports. Returns null for an interface version it does not speak.
extern "C" {
using Q7ZipCreateEngineFn = archive::ZipEngine* (*)(int interfaceVersion);
}
#define Q7ZIP_CREATE_ENGINE_SYMBOL "q7zipCreateEngine"
