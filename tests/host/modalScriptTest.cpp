/*
 * Tests ModalScript, which answers message-box questions from a JSON-lines answer file in file
 * order. Once the answers run out, it answers with the first button of the box's button set. It
 * records each question and its answer as one compact JSON line with sorted keys. Loading checks
 * every non-blank line and throws an error naming the file and the line of the first bad one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ModalScript.h"
#include "TempDir.h"

namespace {

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(ModalScript, AnswersInOrderThenTheFirstButtonAndRecordsEveryQuestion)
{
    TempDir dir;
    // The blank middle line is skipped, so the third line supplies the second answer; answers may
    // be a button name such as IDCANCEL or a number.
    writeFile(dir / "answers.jsonl", "{\"answer\": \"IDCANCEL\"}\n\n{\"kind\": \"MessageBoxW\", \"answer\": 1}\n");
    ModalScript script;
    script.loadAnswers(dir / "answers.jsonl");
    script.recordTo(dir / "record.jsonl");
    // The first answer, IDCANCEL, comes back as the Win32 value 2, as the record below shows.
    EXPECT_EQ(script.answer({"RhinoMessageBox", L"Please save current file and retry", L"Q7 Tidelink", 0}), IDCANCEL);
    // The second answer, 1, is IDOK, and the box's MB_OKCANCEL flags appear in the record as 1.
    EXPECT_EQ(script.answer({"MessageBoxW", L"x", L"Rhinoceros 8 error", MB_OKCANCEL}), IDOK);
    // With no answers left, an MB_YESNO box gets its first button, Yes (IDYES, recorded as 6).
    EXPECT_EQ(script.answer({"RhinoMessageBox", L"\u5BFC", L"t", MB_YESNO}), IDYES) << "no answer left";

    std::ifstream in(dir / "record.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    // Keys are written in alphabetical order without spaces, and wide text is written as UTF-8
    // bytes.
    EXPECT_EQ(text.str(),
              "{\"answer\":2,\"flags\":0,\"kind\":\"RhinoMessageBox\",\"text\":\"Please save current file and retry\","
              "\"title\":\"Q7 Tidelink\"}\n"
              "{\"answer\":1,\"flags\":1,\"kind\":\"MessageBoxW\",\"text\":\"x\",\"title\":\"Rhinoceros 8 error\"}\n"
              "{\"answer\":6,\"flags\":4,\"kind\":\"RhinoMessageBox\",\"text\":\"\xE5\xAF\xBC\",\"title\":\"t\"}\n");
}

TEST(ModalScript, BadAnswersNameFileAndLine)
{
    TempDir dir;
    // Each case pairs a file text with the ":line: message" that must directly follow the file
    // path in the error.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"answer\": 1}\n{\"answer\": 1", ":2: not a JSON object"},
        {"[1]", ":1: an answer is an object with an \"answer\" member"},
        {"{\"answer\": \"Maybe\"}", ":1: \"answer\" is a number or one of IDOK, IDCANCEL, IDYES, IDNO"},
        {"{\"answer\": 1, \"kind\": 3}", ":1: \"kind\" is a text"},
    };
    // Every case rewrites the same file and uses a new ModalScript, so no answers carry over
    // between cases.
    for (const auto& c : cases) {
        writeFile(dir / "answers.jsonl", c.text);
        ModalScript script;
        try {
            script.loadAnswers(dir / "answers.jsonl");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            // The path is joined to the line and the message, for example ".../answers.jsonl:2:
            // not a JSON object" for the cut-off second line of the first case.
            EXPECT_NE(std::string(e.what()).find((dir / "answers.jsonl").string() + c.message), std::string::npos)
                << e.what();
        }
    }
    ModalScript script;
    // A file that cannot be opened also throws a runtime_error.
    EXPECT_THROW(script.loadAnswers(dir / "missing.jsonl"), std::runtime_error);
}

} // namespace
