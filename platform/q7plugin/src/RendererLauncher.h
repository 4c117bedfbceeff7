// Starts the renderer executable as a process of its own (new session, standard streams to
// "v7ireduz.log" in the log folder) and waits, bounded, until it listens. Nothing goes through a
// shell: the arguments are passed as they are.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace q7plugin {

class RendererLauncher {
public:
    enum class Outcome {
        Ready,       // listening on the port
        SpawnFailed, // could not be executed
        Exited,      // ended before it listened
        TimedOut,    // still not listening when the time was up
    };
    struct Result {
        Outcome outcome;
        std::string message;
    };

    static Result launch(const std::filesystem::path& executable, uint16_t port, std::chrono::milliseconds timeout,
                         const std::filesystem::path& logFile);
};

} // namespace q7plugin
