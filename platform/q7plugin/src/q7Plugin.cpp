#include "Q7Plugin.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The log folder: $Q7_LOG_DIR when set, else the per-user state folder.
std::filesystem::path logDirectory()
{
    if (const char* dir = std::getenv("Q7_LOG_DIR"); dir && *dir)
        return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "q7" / "logs";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "q7" / "logs";
    return {};
}

} // namespace

Q7PLUGIN_API int Q7GetLogDir(wchar_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    const std::filesystem::path dir = logDirectory();
    std::error_code ec;
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    const std::wstring text = dir.wstring();
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}
