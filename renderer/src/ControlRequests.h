// Answers the control requests of one connection (docs/renderer.md, "Control requests").
#pragma once

#include "SceneStore.h"

#include <nlohmann/json.hpp>
#include <string>

namespace v7ireduz {

class ControlRequests {
public:
    ControlRequests(SceneStore& store, std::string token) : store_(store), token_(std::move(token)) {}

    // Every reply carries "code" (0, a result code, or -1 with "error"). Runs on the
    // connection's thread.
    nlohmann::json answer(const nlohmann::json& request);
    bool shutdownRequested() const { return shutdown_; }

private:
    SceneStore& store_;
    const std::string token_;
    bool shutdown_ = false;
};

} // namespace v7ireduz
