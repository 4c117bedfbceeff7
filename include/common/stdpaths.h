// Paths between the plug-in's wide texts and std::filesystem. The file-system encoding of this
// platform is UTF-8, whatever the C++ library's default wide conversion supports, so wide paths
// go through UTF-8 explicitly.
#pragma once

#include <filesystem>
#include <string>

namespace stdpaths {

std::filesystem::path fromWide(const std::wstring& text);
std::wstring toWide(const std::filesystem::path& path);
// The path's text in UTF-8, for messages and for callers that take narrow UTF-8 paths.
std::string utf8(const std::filesystem::path& path);

// True when something (a folder or a file) is at path, or when the folder and its missing
// parents could be created; false with a warning in the log otherwise. Callers that need a
// folder test what they got. Any thread.
bool makeDirExists(const std::filesystem::path& path);

} // namespace stdpaths
