/*
 * Checks the text conversion helpers. The std::string forms convert every byte, embedded NULs
 * included. The Chars forms read up to the NUL for -1, or exactly the given count. The ANSI forms
 * follow the system language set through winsim.
 */
#include <gtest/gtest.h>

#include "common/q7TextConversion.h"
#include "winSim.h"

namespace {

TEST(TextConversion, Utf8Forms)
{
    EXPECT_EQ(wideFromUtf8(""), L"");
    EXPECT_EQ(wideFromUtf8("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(wideFromUtf8(std::string("a\0b", 3)), std::wstring(L"a\0b", 3)) << "the string form keeps NULs";
    EXPECT_EQ(wideFromUtf8Chars("abc\xC3\xA9", -1), L"abc\u00E9") << "up to, not including, the NUL";
    EXPECT_EQ(wideFromUtf8Chars("abcdef", 3), L"abc");
    EXPECT_EQ(wideFromUtf8Chars("abc", 0), L"");
    EXPECT_EQ(utf8FromWide(L""), "");
    EXPECT_EQ(utf8FromWide(L"\u5BFC\u51FA"), "\xE5\xAF\xBC\xE5\x87\xBA");
    const std::wstring lone{L'x', static_cast<wchar_t>(0xDC00)};
    // A low surrogate with no high surrogate before it becomes U+FFFD rather than failing the
    // conversion.
    EXPECT_EQ(utf8FromWide(lone), "x\xEF\xBF\xBD") << "an unpaired surrogate is replaced";
    EXPECT_EQ(multiByteFromWide(CP_UTF8, L"abc", -1), "abc");
}

TEST(TextConversion, AnsiFormsUseTheSystemCodePage)
{
    winsim::setSystemDefaultLangID(2052);
    EXPECT_EQ(wideFromAcp("\xB5\xBC\xB3\xF6"), L"\u5BFC\u51FA");
    EXPECT_EQ(wideFromAcpChars("\xB5\xBC", -1), L"\u5BFC");
    // Switching the language ID switches the code page that wideFromAcp uses, so the same kind of
    // call now reads a single-byte text.
    winsim::setSystemDefaultLangID(1033);
    EXPECT_EQ(wideFromAcp("\xE9"), L"\u00E9");
    EXPECT_EQ(wideFromMultiByte(CP_THREAD_ACP, "1.1.3.0016", -1), L"1.1.3.0016");
}

} // namespace
