// The renderer seen from a benchmark: started (or reached) through Q7Plugin's link on the port of
// the workspace, asked for its memory and for how far each document's scene has come.
// Not thread-safe.
#pragma once

#include "Q7Plugin.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class RendererWatch {
public:
    // Links `linkDocument` (the benchmark's own), starting a renderer when none runs.
    explicit RendererWatch(const std::filesystem::path& linkDocument);
    // Ends the renderer: the next watch starts a fresh one.
    ~RendererWatch();
    RendererWatch(const RendererWatch&) = delete;
    RendererWatch& operator=(const RendererWatch&) = delete;

    struct SceneTotals {
        uint64_t nodes = 0;
        uint64_t meshes = 0;
        uint64_t triangles = 0;
        uint64_t meshBytes = 0;
        uint64_t batches = 0;
    };
    // The scene of the document whose path ends with `fileName`; none while the renderer has none.
    std::optional<SceneTotals> scene(const std::string& fileName) const;
    // Polls until `done` holds for the scene: the time it held first. None when `stalled` holds
    // (given the time since the scene last changed) or the time runs out first.
    template <typename Done, typename Stalled>
    std::optional<std::chrono::steady_clock::time_point> waitFor(const std::string& fileName, Done&& done, Stalled&& stalled,
                                                                 std::chrono::seconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::optional<SceneTotals> last;
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            const auto totals = scene(fileName);
            const auto now = std::chrono::steady_clock::now();
            if (totals && done(*totals))
                return now;
            if (totals.has_value() != last.has_value() || (totals && (totals->batches != last->batches || totals->triangles != last->triangles))) {
                last = totals;
                lastChange = now;
            }
            if (now > deadline || stalled(now - lastChange))
                return std::nullopt;
            pause();
        }
    }

    uint64_t residentBytes() const { return memory("residentBytes"); }
    uint64_t peakBytes() const { return memory("peakBytes"); }

    // Q7Plugin's session on the benchmark's own document, with its stream open.
    SessionHandle session() const { return session_; }
    // Waits (bounded) until the renderer has applied the session's last batch.
    bool caughtUp() const;

private:
    static void pause();
    uint64_t memory(const char* which) const;
    SessionHandle session_ = nullptr;
};
