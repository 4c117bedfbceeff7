// A v7ireduz process for one test: started on a given port with its own data folder and log
// file, reached over its own control connection, and killed at the end.
#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace q7test {

// The renderer executable of this build.
std::filesystem::path rendererExecutable();

class RendererProcess {
public:
    struct Setup {
        uint16_t port = 0;
        std::filesystem::path dataDir;
        std::filesystem::path logFile;
        std::vector<std::string> args;
        // Started under this many file descriptors at most (0: as many as the test may open).
        int openFileLimit = 0;
    };

    // Returns once the renderer listens; throws when it does not within 10 s. Sets XDG_CONFIG_HOME
    // to "config" beside the data folder when the test has not set it, so the renderer, this
    // process and the processes it starts share a secret that is not the real user's.
    explicit RendererProcess(Setup setup);
    ~RendererProcess();
    RendererProcess(const RendererProcess&) = delete;
    RendererProcess& operator=(const RendererProcess&) = delete;

    pid_t pid() const { return pid_; }
    uint16_t port() const { return setup_.port; }
    // A control request over a fresh connection; throws when there is no answer within 10 s.
    nlohmann::json request(const nlohmann::json& request) const;
    nlohmann::json dump() const;
    void set(const nlohmann::json& values) const;
    // What the renderer logged so far.
    std::string log() const;
    // SIGKILL, then waits for the process to end.
    void kill();
    bool running();

private:
    Setup setup_;
    pid_t pid_ = -1;
};

// The secret every greeting carries: the one in $XDG_CONFIG_HOME/q7, made when missing.
std::string userSecret();

// Sends a control request to whatever renderer listens on `port`; no value when none answers.
std::optional<nlohmann::json> requestOnPort(uint16_t port, const nlohmann::json& request,
                                            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

} // namespace q7test
