// The update offer of the first operation after load, and the settings dialog, through rhinohost.
#include "LocalUpdateService.h"
#include "SyncScenario.h"

namespace {

using nlohmann::json;

const char* const kNewerVersion =
    R"({"code":0,"data":{"canUpgrade":true,"address":"https://example.com/q7/download","latestVersion":"1.2.0.0001"}})";

TEST_F(SyncScenario, TheUpdateOfferTakesTheFirstOperationOnlyWhateverTheAnswer)
{
    for (const char* answer : {"IDCANCEL", "IDOK"}) {
        LocalUpdateService service(kNewerVersion);
        const auto r = run({.commands = "Q7TidelinkStop; Q7TidelinkStop; Q7TidelinkViewSyncOn",
                            .answers = {{{"kind", "RhinoMessageBox"}, {"answer", answer}}},
                            .savedDocument = false,
                            .env = {{"Q7_UPDATE_SERVICE_URL", service.baseAddress()}}});
        EXPECT_EQ(service.requests(), 1) << "asked once, at load";
        ASSERT_GE(r.questions.size(), 1u) << r.process.out;
        EXPECT_EQ(r.questions[0]["kind"], "RhinoMessageBox");
        EXPECT_EQ(r.questions[0]["text"],
                  " New version: 1.2.0.0001 \n Current version: 1.1.3.0016 \n\n Click OK to download.");
        EXPECT_EQ(r.questions[0]["title"], "Q7 Tidelink");
        EXPECT_EQ(r.questions[0]["flags"], 0x41);
        // The first Stop ended at the offer; the second ran; View Sync On was refused, not offered again.
        EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success", "Not connected!"})) << answer;
        EXPECT_EQ(r.questions.back()["text"], "Not connected! Connect to V7 Ireduz first.") << answer;

        std::vector<std::string> names;
        for (const auto& e : r.events)
            names.push_back(e.event);
        // The last stop is the host's exit closing the document.
        if (std::string(answer) == "IDOK")
            EXPECT_EQ(names, (std::vector<std::string>{"S_launch", "S_management", "S_start", "S_start"}));
        else
            EXPECT_EQ(names, (std::vector<std::string>{"S_launch", "S_start", "S_start"})) << "Cancel reports nothing";
    }
}

TEST_F(SyncScenario, SettingsShowTheVersionCheckAndReportWhenClosed)
{
    const auto r = run({.commands = "Q7TidelinkSettings",
                        .answers = {{{"kind", "CDialog"}, {"answer", "IDOK"}, {"text", "button"}},
                                    {{"kind", "wxMessageBox"}, {"answer", "IDOK"}},
                                    {{"kind", "CDialog"}, {"answer", "IDCANCEL"}}},
                        .savedDocument = false});
    EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    ASSERT_EQ(r.questions.size(), 3u) << r.process.out;
    EXPECT_EQ(r.questions[0]["title"], "Rhino Q7 Settings");
    // No answer from the update service: the check says this version is the newest.
    EXPECT_EQ(r.questions[1]["text"], "This is already the newest version: 1.1.3.0016");
    EXPECT_EQ(r.questions[1]["title"], "Rhino Q7 Tidelink");
    EXPECT_EQ(r.printed(), std::vector<std::string>{"Success"});
    // Then the host's exit closes the document, which stops.
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1].event, "S_setting");
    EXPECT_EQ(r.events[1].params.at("operation"), "");
    EXPECT_EQ(r.events[1].params.at("setting"), "");
    EXPECT_EQ(r.events[2].event, "S_start");
    EXPECT_EQ(r.events[2].params.at("operation"), "stop");
}

} // namespace
