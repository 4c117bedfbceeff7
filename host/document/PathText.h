// Paths to and from text without the process locale: file names are UTF-8 on this system.
#pragma once

#include <filesystem>
#include <string>

#include "opennurbs_string.h"

inline std::string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::wstring pathWide(const std::filesystem::path& path) { return ON_wString(pathText(path).c_str()).str(); }

inline std::filesystem::path utf8Path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::filesystem::path widePath(const std::wstring& text) { return utf8Path(ON_String(ON_wString(text)).str()); }
