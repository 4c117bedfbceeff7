// Conversions between wide text (wchar_t, UTF-32 on this platform) and UTF-8.
// Malformed input (surrogates, values above U+10FFFF, bad UTF-8) becomes U+FFFD, never an error.
#pragma once

#include <string>
#include <string_view>

namespace q7wire {

std::string utf8FromWide(std::wstring_view text);
// A null pointer is the empty text.
std::string utf8FromWide(const wchar_t* text);
std::wstring wideFromUtf8(std::string_view text);

} // namespace q7wire
