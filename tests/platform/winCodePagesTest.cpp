/*
 * Checks the emulated MultiByteToWideChar and WideCharToMultiByte against Windows behaviour. It
 * covers round trips in UTF-8, 1252 and 936, counting the terminator when the length is -1, error
 * codes, buffer limits and replacement of malformed input. It also shows CP_ACP and CP_THREAD_ACP
 * following the system language set through winsim.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows.h"
#include "winSim.h"

namespace {

// Uses the two-call pattern: a null buffer returns the needed count, then a second call fills a
// string of exactly that size. Empty input fails with 0, which still yields an empty string.
std::wstring toWide(UINT cp, const std::string& bytes)
{
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string toNarrow(UINT cp, const std::wstring& text)
{
    const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

TEST(CodePages, ConvertBothWays)
{
    struct Case {
        UINT codePage;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {CP_UTF8, "\xC3\xA9", L"\u00E9"},
        {CP_UTF8, "a\xE5\xAF\xBC", L"a\u5BFC"},
        {CP_UTF8, "\xF0\x9F\x98\x80", L"\U0001F600"},
        {1252, "\xE9\x80", L"\u00E9\u20AC"},
        {936, "\xB5\xBC", L"\u5BFC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(toWide(c.codePage, c.bytes), c.text);
        EXPECT_EQ(toNarrow(c.codePage, c.text), c.bytes);
    }
}

TEST(CodePages, SizeQueryOfTerminatedTextCountsTheTerminator)
{
    // With length -1 the terminator is converted and counted, so "abc" needs 4.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", -1, nullptr, 0, nullptr, nullptr), 4);
}

TEST(CodePages, ZeroLengthFailsWithInvalidParameter)
{
    SetLastError(0);
    // A zero length is an error, not an empty success.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePages, TooSmallBufferFailsWithoutOverrun)
{
    wchar_t buffer[3] = {L'x', L'x', L'x'};
    // "abcd" needs 4 units but only 2 are offered; the call returns 0 and leaves the element past
    // the stated size alone.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, buffer, 2), 0);
    EXPECT_EQ(buffer[2], L'x');
}

TEST(CodePages, MalformedInputIsReplacedNotRejected)
{
    EXPECT_EQ(toWide(CP_UTF8, "a\xFF" "b"), L"a\uFFFD" "b");
    const std::wstring lone{L'a', static_cast<wchar_t>(0xD800), L'b'};
    EXPECT_EQ(toNarrow(CP_UTF8, lone), "a\xEF\xBF\xBD" "b");
    // A character that 1252 cannot represent is written as '?'.
    EXPECT_EQ(toNarrow(1252, L"a\u5BFC"), "a?");
}

TEST(CodePages, AnsiCodePageFollowsTheSystem)
{
    // With the override at 0, the ANSI code page is derived from the system language ID, as the
    // two mappings expected below show.
    winsim::setAnsiCodePage(0);
    winsim::setSystemDefaultLangID(2052);
    EXPECT_EQ(winsim::ansiCodePage(), 936u);
    EXPECT_EQ(toWide(CP_ACP, "\xB5\xBC"), L"\u5BFC");
    winsim::setSystemDefaultLangID(1028);
    EXPECT_EQ(winsim::ansiCodePage(), 1252u);
    EXPECT_EQ(toWide(CP_THREAD_ACP, "\xE9"), L"\u00E9");
    // Sets 1033 at the end so later tests in the binary do not inherit 1028.
    winsim::setSystemDefaultLangID(1033);
}

} // namespace
