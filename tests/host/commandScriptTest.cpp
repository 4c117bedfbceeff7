/*
 * Tests parseCommandScript, which turns script text into commands, each with its words and its
 * line number. Comment lines, blank lines and empty commands between semicolons are dropped;
 * quotes keep spaces inside one word; UTF-8 bytes become wide characters; and an unclosed quote
 * throws an error naming its line.
 */
#include <gtest/gtest.h>

#include "CommandScript.h"

namespace {

using Words = std::vector<std::wstring>;

TEST(CommandScript, SplitsCommandsAndWords)
{
    const auto commands = parseCommandScript(
        "# a comment\nQ7TidelinkStart; Q7TidelinkStop\n\n  Open \"/tmp/my model.json\"  ;;\nSaveAs /tmp/\xC3\xA9.json\n");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].words, Words{L"Q7TidelinkStart"});
    EXPECT_EQ(commands[1].words, Words{L"Q7TidelinkStop"});
    EXPECT_EQ(commands[2].words, (Words{L"Open", L"/tmp/my model.json"}));
    EXPECT_EQ(commands[2].line, 4);
    // The two UTF-8 bytes of the unquoted path decode to the single wide character U+00E9.
    EXPECT_EQ(commands[3].words, (Words{L"SaveAs", L"/tmp/\u00E9.json"}));
    EXPECT_EQ(parseCommandScript("Open \"\"")[0].words, (Words{L"Open", L""})) << "an empty quoted word stays";
}

TEST(CommandScript, UnclosedQuoteNamesTheLine)
{
    try {
        parseCommandScript("Q7TidelinkVersion\nOpen \"/tmp/x.json\n");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 2: a quotation mark is not closed");
    }
}

} // namespace
