// Copying results into the caller's buffers: always terminated within the capacity given.
#pragma once

#include <string>
#include <string_view>

namespace q7plugin {

// Copies as much as fits; returns the number of units copied (without the terminator).
int copyTruncated(std::wstring_view text, wchar_t* buffer, int capacity);
int copyTruncated(std::string_view text, char* buffer, int capacity);

} // namespace q7plugin
