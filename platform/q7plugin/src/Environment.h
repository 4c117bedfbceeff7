// Settings Q7Plugin reads from the environment (docs/q7plugin.md, "Environment").
// Each is read at the moment it is needed, so a test may change it between calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace q7plugin::environment {

inline constexpr uint16_t kDefaultRendererPort = 1234;

// Q7_RENDER_PORT: the renderer's port for the link and for the mesh stream.
std::optional<uint16_t> portOverride();
uint16_t rendererPort();
// Q7_RENDER_TIMEOUT_MS: bound of every wait for the renderer (start, replies, stream progress).
std::optional<std::chrono::milliseconds> timeoutOverride();
std::chrono::milliseconds replyTimeout();
// Q7_RENDER_PATH: the renderer's install folder when SetQ7RenderPath was not called.
std::optional<std::filesystem::path> installFolderOverride();
// Q7_LOG_DIR, else $XDG_STATE_HOME/q7/logs, else ~/.local/state/q7/logs.
std::filesystem::path logDirectory();
// $XDG_CONFIG_HOME/q7, else ~/.config/q7.
std::filesystem::path configDirectory();

} // namespace q7plugin::environment
