#include "Q7Plugin.h"

#include <cstdlib>
#include <cwchar>
#include <algorithm>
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

// File names are UTF-8 here; the C++ library's own wide conversion only knows ASCII.
std::wstring widen(const std::string& utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += static_cast<wchar_t>(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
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
    const std::wstring text = widen(dir.string());
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}
