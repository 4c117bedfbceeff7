/*
 * Converts between wide and narrow text with the Win32 converters in two calls: the first
 * measures, and the second writes into a string of that size. With length -1 the converters count
 * and write the terminating NUL, so the count is trimmed by one. With an explicit length no
 * terminator is involved. The UTF-8 and ANSI wrappers pass the string's size, so embedded NULs are
 * kept.
 */
#include "q7TextConversion.h"

std::wstring wideFromMultiByte(UINT codePage, const char* bytes, int length)
{
    // Example: "ab" with length -1 measures 3, and n becomes 2.
    int n = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    // The count of a NUL-terminated input includes the terminator.
    if (length == -1)
        n -= 1;
    // A failed measuring call returns 0, which becomes 0 or -1 here, so failures give an empty
    // string.
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (length == -1) {
        // Room for the terminator the second call writes.
        out.resize(static_cast<size_t>(n) + 1);
        MultiByteToWideChar(codePage, 0, bytes, length, out.data(), n + 1);
        // Drops the written terminator so the size equals the character count.
        out.resize(static_cast<size_t>(n));
    } else {
        MultiByteToWideChar(codePage, 0, bytes, length, out.data(), n);
    }
    return out;
}

std::string multiByteFromWide(UINT codePage, const wchar_t* chars, int length)
{
    int n = WideCharToMultiByte(codePage, 0, chars, length, nullptr, 0, nullptr, nullptr);
    if (length == -1)
        n -= 1;
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    if (length == -1) {
        out.resize(static_cast<size_t>(n) + 1);
        WideCharToMultiByte(codePage, 0, chars, length, out.data(), n + 1, nullptr, nullptr);
        out.resize(static_cast<size_t>(n));
    } else {
        WideCharToMultiByte(codePage, 0, chars, length, out.data(), n, nullptr, nullptr);
    }
    return out;
}

std::wstring wideFromUtf8(const std::string& text)
{
    return wideFromMultiByte(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

std::wstring wideFromUtf8Chars(const char* text, int length) { return wideFromMultiByte(CP_UTF8, text, length); }

std::wstring wideFromAcp(const std::string& text)
{
    return wideFromMultiByte(CP_ACP, text.data(), static_cast<int>(text.size()));
}

std::wstring wideFromAcpChars(const char* text, int length) { return wideFromMultiByte(CP_ACP, text, length); }

std::string utf8FromWide(const std::wstring& text)
{
    return multiByteFromWide(CP_UTF8, text.data(), static_cast<int>(text.size()));
}
