/*
 * Checks that ON_wString::Format and swprintf_s follow Windows wide-format rules. %s takes a wide
 * string while %S and %hs take narrow ones, %hc takes a narrow char, %I64d takes a 64-bit integer,
 * and a null %s prints (null).
 */
#include <gtest/gtest.h>

#include "opennurbs.h"
#include "windows.h"

namespace {

TEST(WideFormat, FollowsWindowsConventions)
{
    ON_wString s;
    s.Format(L"%s %s (%s) %s\n", L"Q7 Tidelink for Rhino", L"1.1.3.0016", L"Dec  1 2025 14:54:18", L"");
    EXPECT_EQ(s, L"Q7 Tidelink for Rhino 1.1.3.0016 (Dec  1 2025 14:54:18) \n");

    s.Format(L"[%S|%hs|%ls|%c|%hc]", "narrow", "also", L"wide", L'\u5BFC', 'n');
    EXPECT_EQ(s, L"[narrow|also|wide|\u5BFC|n]");

    s.Format(L"[%5d|%-4s|%.2f|%05.1f|%x|%I64d|%%|%*d]", 42, L"ab", 3.14159, 2.25, 255, 1LL << 40, 3, 7);
    EXPECT_EQ(s, L"[   42|ab  |3.14|002.2|ff|1099511627776|%|  7]");

    s.Format(L"%.3s|%s", L"abcdef", static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(s, L"abc|(null)");
}

TEST(WideFormat, BoundedFormRefusesTooSmallBuffers)
{
    wchar_t buffer[8];
    EXPECT_EQ(swprintf_s(buffer, 8, L"%s!", L"abc"), 4);
    EXPECT_STREQ(buffer, L"abc!");
    // "abc!" plus its terminator needs 5 units but only 4 are given, so the call returns -1 and
    // leaves an empty string.
    EXPECT_EQ(swprintf_s(buffer, 4, L"%s!", L"abc"), -1);
    EXPECT_STREQ(buffer, L"");
}

} // namespace
