/*
 * Reads the plug-in's settings from environment variables each time one is asked for, with a
 * default when a variable is unset or unusable. These are the renderer port, the reply timeout,
 * the install folder, the log folder and the configuration folder.
 */
#include "Environment.h"

#include "Log.h"
#include "q7wire/UserSecret.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace q7plugin::environment {

namespace {

constexpr std::chrono::milliseconds kDefaultTimeout{15000};

// An empty variable counts as unset, so Q7_LOG_DIR set to nothing falls through to the next
// choice.
const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

template <typename T>
std::optional<T> number(const char* name, T lowest, T highest)
{
    const char* text = variable(name);
    if (!text)
        return std::nullopt;
    T value{};
    const std::string_view view(text);
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The whole text must parse and lie in range. For the port, "80x" stops early, "0" is below 1
    // and "70000" overflows uint16_t; each is logged and ignored, and the caller's default
    // applies.
    if (ec != std::errc() || end != view.data() + view.size() || value < lowest || value > highest) {
        logWarning("{}=\"{}\" is not a number from {} to {}; ignored", name, text, lowest, highest);
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<uint16_t> portOverride()
{
    return number<uint16_t>("Q7_RENDER_PORT", 1, 65535);
}

uint16_t rendererPort()
{
    return portOverride().value_or(kDefaultRendererPort);
}

std::optional<std::chrono::milliseconds> timeoutOverride()
{
    // Accepted values run from one millisecond to one hour.
    if (const auto ms = number<int64_t>("Q7_RENDER_TIMEOUT_MS", 1, 3'600'000))
        return std::chrono::milliseconds(*ms);
    return std::nullopt;
}

std::chrono::milliseconds replyTimeout()
{
    return timeoutOverride().value_or(kDefaultTimeout);
}

std::optional<std::filesystem::path> installFolderOverride()
{
    if (const char* folder = variable("Q7_RENDER_PATH"))
        return std::filesystem::path(folder);
    return std::nullopt;
}

std::filesystem::path logDirectory()
{
    if (const char* dir = variable("Q7_LOG_DIR"))
        return dir;
    if (const char* state = variable("XDG_STATE_HOME"))
        return std::filesystem::path(state) / "q7" / "logs";
    if (const char* home = variable("HOME"))
        return std::filesystem::path(home) / ".local" / "state" / "q7" / "logs";
    // Empty when none of the three variables is set.
    return {};
}

std::filesystem::path configDirectory()
{
    return q7wire::userConfigFolder();
}

} // namespace q7plugin::environment
