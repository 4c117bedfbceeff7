// Wide text <-> std::filesystem paths through UTF-8 (the C++ library's own wide conversion does
// not handle every character on this platform).
#pragma once

#include <filesystem>
#include <string>

#include "opennurbs_string.h"

namespace rdk {

inline std::filesystem::path pathFromWide(const std::wstring& text)
{
    const std::string utf8 = ON_String(ON_wString(text)).str();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::wstring wideFromPath(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return ON_wString(std::string(utf8.begin(), utf8.end()).c_str()).str();
}

} // namespace rdk
