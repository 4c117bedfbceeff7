// The states the renderer can be put in, by option at start or by a "set" control request.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace v7ireduz {

struct RendererState {
    std::string version = "2.7.0.15";
    bool rendering = false;   // links and streams answer 4; caught-up sessions report 4
    bool updating = false;    // links and streams answer 5
    bool refuseLinks = false; // links answer 6: the user declined in the renderer
    bool unlink = false;      // model associations closed: links answer 9, linked sessions report 9
    bool stall = false;       // stops answering and reading: the renderer hangs
    int64_t busyMs = 0;       // after each batch, sessions report 10 for this long
    std::chrono::steady_clock::time_point readyAt; // links answer 2 before this moment

    nlohmann::json toJson() const;
    // Applies {"rendering": true, "busyMs": 100, ...}; throws std::invalid_argument naming a bad key.
    void apply(const nlohmann::json& values);
};

} // namespace v7ireduz
