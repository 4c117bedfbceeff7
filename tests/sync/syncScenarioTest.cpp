// The sync commands as a user runs them: rhinohost with the plug-in, a real renderer, scripted
// answers to every question.
#include <fstream>
#include <set>
#include <sstream>

#include "SyncScenario.h"

namespace {

using nlohmann::json;

// Four commands run with no saved document: start stops at the save question and prints nothing,
// stop still succeeds, and the two commands that need a session say it is missing.
TEST_F(SyncScenario, WithoutASavedDocumentOrASessionOperationsSayWhy)
{
    // Each case pairs a language id with the texts the plug-in is expected to show in that
    // language.
    const struct {
        int lang;
        const char* save;
        const char* notConnected;
    } cases[] = {{1033, "Please save current file and retry", "Not connected! Connect to V7 Ireduz first."},
                 {2052, "请保存当前文件后重试", "未连接！请先连接Q7渲染器。"}};
    for (const auto& c : cases) {
        const auto r = run({.commands = "Q7TidelinkStart; Q7TidelinkStop; Q7TidelinkSendModel; Q7TidelinkViewSyncOff",
                            .lang = c.lang,
                            .savedDocument = false});
        EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
        // Stop asks nothing, so the three questions are start's save request followed by the
        // not-connected warnings of send model and view sync off.
        ASSERT_EQ(r.questions.size(), 3u) << r.process.out;
        EXPECT_EQ(r.questions[0]["text"], c.save);
        EXPECT_EQ(r.questions[1]["text"], c.notConnected);
        EXPECT_EQ(r.questions[2]["text"], c.notConnected);
        for (const auto& q : r.questions) {
            EXPECT_EQ(q["kind"], "RhinoMessageBox");
            EXPECT_EQ(q["title"], "Q7 Tidelink");
            EXPECT_EQ(q["flags"], 0);
        }
        EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success", "Not connected!", "Not connected!"}));
        // Checked by count because a failed start must not even try to create a session.
        EXPECT_EQ(count(r.calls(), "CreateSession"), 0u) << "no session without a saved document";
        EXPECT_EQ(count(r.calls(), "DestroySession"), 0u) << "stop without a session destroys nothing";
        // The host closes its document when it exits, and that stops once more.
        ASSERT_EQ(r.events.size(), 3u);
        EXPECT_EQ(r.events[0].event, "S_launch");
        // Events 1 and 2 are both stop reports, one from the stop command and one from the host
        // closing its document.
        for (size_t i : {1u, 2u}) {
            EXPECT_EQ(r.events[i].event, "S_start");
            EXPECT_EQ(timed(ownParams(r.events[i])), (Params{{"q7_version", "2.7.0.15"}, {"operation", "stop"}}));
        }
    }
}

TEST_F(SyncScenario, WithoutRavelinThePlugInLoadsAndWorksWithoutAnalytics)
{
    // Removing the analytics library before the run is what sends the plug-in down its
    // no-analytics path.
    std::filesystem::remove(plugInFolder() / "Ravelin.dll");
    const auto r = run({.commands = "Q7TidelinkStop", .savedDocument = false});
    EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    EXPECT_EQ(r.printed(), std::vector<std::string>{"Success"});
    // With no analytics library, not even the launch event is recorded.
    EXPECT_TRUE(r.events.empty());
    // The whole log is read into a string so a failed search can print it.
    std::ifstream in(dir / "logs" / "rhino.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("usage analytics are off: Failed to load Ravelin.dll"), std::string::npos) << log.str();
}

} // namespace
