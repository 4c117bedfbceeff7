// The renderer's command line (docs/renderer.md, "Options"). Every server option --name-of-it
// may also come from the environment variable V7IREDUZ_NAME_OF_IT; the command line wins.
#pragma once

#include "RendererState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace v7ireduz {

struct RendererOptions {
    enum class Mode { Serve, Dump, DumpPackage, Set, Open, Shutdown, Help };

    Mode mode = Mode::Serve;
    uint16_t port = 1234;
    int readyFd = -1;
    std::filesystem::path dataDir;
    std::filesystem::path secretFile; // the user's secret that every greeting must prove
    RendererState state;
    int64_t startupMs = 0;
    int64_t idleExitS = 0;
    uint64_t maxBatchBytes = uint64_t{16} << 30;
    int64_t frameTimeoutMs = 30000; // the rest of a frame once it began; bounds the greeting too
    int64_t maxConnections = 64;    // that proved the secret
    std::filesystem::path file;  // --dump FILE, --open FILE
    bool brief = false;          // --dump FILE --brief: mesh arrays as their lengths
    nlohmann::json values;       // --set KEY=VALUE

    // Throws std::invalid_argument with a message for the user.
    static RendererOptions parse(const std::vector<std::string>& args);
    static const char* usage();
};

} // namespace v7ireduz
