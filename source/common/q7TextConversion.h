// Text between wide strings and the two narrow encodings the plug-in meets: UTF-8 and the ANSI
// code page. Malformed input is replaced, never rejected; an empty input gives an empty result.
// Reentrant: called from worker threads as well as the UI thread.
#pragma once

#include <string>

#include "windows.h"

std::wstring wideFromMultiByte(UINT codePage, const char* bytes, int length);
std::string multiByteFromWide(UINT codePage, const wchar_t* chars, int length);

std::wstring wideFromUtf8(const std::string& text);
// length -1: the text is NUL-terminated.
std::wstring wideFromUtf8Chars(const char* text, int length);
std::wstring wideFromAcp(const std::string& text);
std::wstring wideFromAcpChars(const char* text, int length);
std::string utf8FromWide(const std::wstring& text);
