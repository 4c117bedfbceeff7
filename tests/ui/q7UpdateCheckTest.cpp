/*
 * Tests the update check end to end against a local HTTPS server. requestUpdateInfo posts to the
 * address taken from the environment and leaves the answer in the global UpdateResponseBody.
 * promptForUpdate and the settings panel both read that body, and openDownloadAddress passes an
 * accepted address to the shell. ModalRecorder scripts and records every message box, dialog and
 * shell call, so a test queues its answers before the call that shows them and reads what was
 * asked afterwards. The server and its temporary folder live for the whole suite, while each test
 * starts with a fresh events file, no recorded requests and an empty body.
 */
#include "update/q7UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include <shellapi.h>

#include "ModalRecorder.h"
#include "TempDir.h"
#include "TestHttpsServer.h"
#include "sync/rendererQueries.h"
#include "update/q7SettingsPanel.h"
#include "winSim.h"

namespace {

// A well-formed answer offering 1.2.0.0001, which is newer than the 1.1.3.0016 the requests
// report; several tests expect this exact text back in UpdateResponseBody.
const std::string kNewer =
    R"({"code":0,"data":{"canUpgrade":true,"address":"https://example.com/q7/download?v=2","latestVersion":"1.2.0.0001"}})";

// Each outcome the update code reports is written as one JSON line to the events file named by the
// environment, and managementResults reads those lines back.
class UpdateCheck : public ::testing::Test {
protected:
    // Built once for the suite, so every test talks to the same server; SetUp resets the server's
    // per-test state instead of restarting it.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>("q7update");
        server = std::make_unique<TestHttpsServer>(folder->path());
    }
    static void TearDownTestSuite()
    {
        // The server was built on the folder's path, so it is released before the folder is
        // removed.
        server.reset();
        folder.reset();
    }
    void SetUp() override
    {
        // The file is deleted before each test, so managementResults sees only events written
        // during that test.
        events = folder->path() / "events.jsonl";
        std::filesystem::remove(events);
        ::setenv("RAVELIN_EVENTS_FILE", events.c_str(), 1);
        ::setenv("Q7_UPDATE_SERVICE_URL", server->baseAddress().c_str(), 1);
        ::setenv("CURL_CA_BUNDLE", server->authorityFile().c_str(), 1);
        // Requests and a body left by an earlier test could otherwise satisfy or spoil this test's
        // checks; the first settings test never calls requestUpdateInfo and relies on the body
        // being empty.
        server->clearRequests();
        UpdateResponseBody.clear();
    }
    void TearDown() override
    {
        ::unsetenv("Q7_UPDATE_SERVICE_URL");
        ::unsetenv("CURL_CA_BUNDLE");
        ::unsetenv("RAVELIN_EVENTS_FILE");
        // Language ID 1033 is restored because SpeaksChineseOnAChineseSystem sets 2052, and that
        // setting would otherwise carry into later tests.
        UpdateResponseBody.clear();
        winsim::setSystemDefaultLangID(1033);
    }

    // The "result" of every "management" event Ravelin was given, in order.
    std::vector<std::string> managementResults() const
    {
        // A missing file yields no lines and an empty result; a line that is not JSON makes parse
        // throw and fails the test.
        std::vector<std::string> results;
        std::ifstream in(events);
        std::string line;
        while (std::getline(in, line)) {
            const auto entry = nlohmann::json::parse(line);
            // Other kinds of event share the file and are skipped.
            if (entry.value("event", "") != "S_management")
                continue;
            std::string operation, result;
            // params is an array of [key, value] pairs; a repeated key keeps its last value, and a
            // missing key leaves an empty string.
            for (const auto& pair : entry["params"]) {
                if (pair[0] == "operation")
                    operation = pair[1];
                if (pair[0] == "result")
                    result = pair[1];
            }
            // Checked once per management event, so an event for any other operation fails the
            // test even though its result is still collected.
            EXPECT_EQ(operation, "upgrade");
            results.push_back(result);
        }
        return results;
    }

    std::filesystem::path events;

    // Shared by every test of the suite and its derived fixtures through the static members
    // defined below.
    static std::unique_ptr<TempDir> folder;
    static std::unique_ptr<TestHttpsServer> server;
    // A new recorder for each test, so queued answers and recorded calls never cross from one test
    // to the next.
    ModalRecorder modal;
};

std::unique_ptr<TempDir> UpdateCheck::folder;
std::unique_ptr<TestHttpsServer> UpdateCheck::server;

TEST_F(UpdateCheck, PostsTheDesignedRequestAndKeepsTheAnswer)
{
    server->answer(200, kNewer);
    requestUpdateInfo();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/vantor-api/upgrade/pluginUpdateAvailable");
    EXPECT_EQ(requests[0].contentType, "application/json");
    // The body must be this exact JSON text, with the cid returned by getCid and the current
    // version 1.1.3.0016.
    EXPECT_EQ(requests[0].body, R"({"cid":")" + getCid() + R"(","pluginType":"10","version":"1.1.3.0016"})");
    EXPECT_EQ(UpdateResponseBody, kNewer);
}

TEST_F(UpdateCheck, HttpErrorStatusKeepsItsBodyButNeverPrompts)
{
    // A 500 still has its body kept, but that body is not a valid answer, so it never produces a
    // prompt.
    server->answer(500, "upstream failure");
    requestUpdateInfo();
    EXPECT_EQ(UpdateResponseBody, "upstream failure");
    EXPECT_FALSE(promptForUpdate());
    EXPECT_FALSE(parseUpdateInfo().valid);
    EXPECT_TRUE(modal.asked("RhinoMessageBox").empty());
}

TEST_F(UpdateCheck, AnswerLargerThanAnAnswerIsNotKept)
{
    std::string padded = kNewer;
    // Inserts 8192 spaces before the closing brace, so the JSON stays valid and still offers a
    // newer version; the empty body and the missing box show that size alone caused the rejection.
    padded.insert(padded.size() - 1, std::string(8 * 1024, ' ')); // still valid JSON, naming a newer version
    server->answer(200, padded);
    requestUpdateInfo();
    EXPECT_TRUE(UpdateResponseBody.empty());
    EXPECT_FALSE(promptForUpdate());
    EXPECT_TRUE(modal.asked("RhinoMessageBox").empty());
    // A normal-sized answer right afterwards is kept, so a rejected answer does not block later
    // checks.
    server->answer(200, kNewer);
    requestUpdateInfo();
    EXPECT_EQ(UpdateResponseBody, kNewer) << "an answer of the usual size is kept";
}

TEST_F(UpdateCheck, ServerThatNeverAnswersEndsTheWaitAtTheTimeOut)
{
    // hold makes the server accept requests without ever answering, so only the request's own
    // time-out can end requestUpdateInfo.
    server->hold();
    const auto started = std::chrono::steady_clock::now();
    requestUpdateInfo();
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(UpdateResponseBody.empty());
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the request's own time-out ends the wait";
    EXPECT_FALSE(promptForUpdate());
}

TEST_F(UpdateCheck, UntrustedServerIsNotBelieved)
{
    ::unsetenv("CURL_CA_BUNDLE");
    server->answer(200, kNewer);
    requestUpdateInfo();
    EXPECT_TRUE(UpdateResponseBody.empty());
    EXPECT_FALSE(promptForUpdate());
}

// name becomes the suffix of each instantiated test's name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P; prompts says whether a box is expected.
struct BodyCase {
    const char* name;
    std::string body;
    bool prompts;
};

// Reuses UpdateCheck's server, environment and recorder for each parameter.
class UpdateAnswers : public UpdateCheck, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(UpdateAnswers, PromptOnlyForADesignedAnswerWithANewerVersion)
{
    const BodyCase& c = GetParam();
    server->answer(200, c.body);
    requestUpdateInfo();
    // Cancel is queued before promptForUpdate, so any box it shows is dismissed without opening
    // anything.
    modal.queue("RhinoMessageBox", IDCANCEL);
    EXPECT_EQ(promptForUpdate(), c.prompts);
    // Exactly one box is shown when the case prompts, and none otherwise.
    EXPECT_EQ(modal.asked("RhinoMessageBox").size(), c.prompts ? 1u : 0u);
    EXPECT_TRUE(modal.asked("ShellExecuteA").empty()) << "Cancel opens nothing";
    EXPECT_TRUE(managementResults().empty()) << "and reports nothing";
}

// Only the first case prompts. Each of the others breaks one condition: canUpgrade false, a
// nonzero code, the code or flag given as a string, a missing address or data object, a top-level
// array, text that is not JSON, or a 2000-digit version.
INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdateAnswers,
    ::testing::Values(
        BodyCase{"newer", kNewer, true},
        BodyCase{"not_newer", R"({"code":0,"data":{"canUpgrade":false,"address":"https://x.example","latestVersion":"1.1.3.0016"}})", false},
        BodyCase{"code_1", R"({"code":1,"data":{"canUpgrade":true,"address":"https://x.example","latestVersion":"9"}})", false},
        BodyCase{"code_as_text", R"({"code":"0","data":{"canUpgrade":true,"address":"https://x.example","latestVersion":"9"}})", false},
        BodyCase{"flag_as_text", R"({"code":0,"data":{"canUpgrade":"true","address":"https://x.example","latestVersion":"9"}})", false},
        BodyCase{"no_address", R"({"code":0,"data":{"canUpgrade":true,"latestVersion":"9"}})", false},
        BodyCase{"no_data", R"({"code":0})", false},
        BodyCase{"array", R"([0,1])", false},
        BodyCase{"not_json", "<html>gateway</html>", false},
        BodyCase{"version_too_long_for_the_prompt",
                 R"({"code":0,"data":{"canUpgrade":true,"address":"https://x.example","latestVersion":")" +
                     std::string(2000, '9') + R"("}})",
                 false}),
    [](const ::testing::TestParamInfo<BodyCase>& param) { return param.param.name; });

TEST_F(UpdateCheck, PromptAnsweredWithOkOpensTheAddressAsOneArgument)
{
    server->answer(200, kNewer);
    requestUpdateInfo();
    modal.queue("RhinoMessageBox", IDOK);
    EXPECT_TRUE(promptForUpdate());
    const auto box = modal.asked("RhinoMessageBox");
    ASSERT_EQ(box.size(), 1u);
    // The text puts the latest and current versions on separate lines, followed by a blank line
    // and the instruction.
    EXPECT_EQ(box[0].text, L" New version: 1.2.0.0001 \n Current version: 1.1.3.0016 \n\n Click OK to download.");
    EXPECT_EQ(box[0].title, L"Q7 Tidelink");
    // The flags must match exactly: OK and Cancel buttons with the information icon, and nothing
    // else.
    EXPECT_EQ(box[0].flags, MB_OKCANCEL | MB_ICONINFORMATION);
    const auto opened = modal.asked("ShellExecuteA");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].detail("operation"), L"open");
    EXPECT_EQ(opened[0].detail("file"), L"explorer.exe");
    // The whole address, query string included, is passed as the single parameters string to
    // explorer.exe.
    EXPECT_EQ(opened[0].detail("parameters"), L"https://example.com/q7/download?v=2");
    // Exactly one management event is written, recording success.
    EXPECT_EQ(managementResults(), std::vector<std::string>{"success"});
}

TEST_F(UpdateCheck, RefusedDownloadAddressIsReportedAsFailed)
{
    // The answer is valid, so the prompt still shows and promptForUpdate returns true;
    // openDownloadAddress rejects the file: address, nothing is opened, and the outcome is
    // recorded as fail.
    server->answer(200, R"({"code":0,"data":{"canUpgrade":true,"address":"file:///tmp/x.sh","latestVersion":"2"}})");
    requestUpdateInfo();
    modal.queue("RhinoMessageBox", IDOK);
    EXPECT_TRUE(promptForUpdate());
    EXPECT_TRUE(modal.asked("ShellExecuteA").empty());
    EXPECT_EQ(managementResults(), std::vector<std::string>{"fail"});
}

TEST_F(UpdateCheck, AddressesThatAreNotWebAddressesAreNeverOpened)
{
    // Schemes other than http and https, bare paths, option-like text, a missing host, a space, a
    // newline and the empty string are all rejected before any shell call.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "/usr/bin/xterm",
                                "--help", "https://", "https://example.com/a b", "https://example.com/\nrm", ""}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(openDownloadAddress(address));
    }
    EXPECT_TRUE(modal.asked("ShellExecuteA").empty());
    // The scheme is matched regardless of case, and an accepted address makes exactly one shell
    // call.
    EXPECT_TRUE(openDownloadAddress("HTTP://Example.com/download"));
    EXPECT_EQ(modal.asked("ShellExecuteA").size(), 1u);
}

TEST_F(UpdateCheck, ShellFailureIsReportedAsNotOpened)
{
    // The shell call returns SE_ERR_NOASSOC, which is not above 32, so openDownloadAddress reports
    // failure.
    modal.queue("ShellExecuteA", SE_ERR_NOASSOC);
    EXPECT_FALSE(openDownloadAddress("https://example.com/download"));
}

// Runs the settings panel inside a scripted modal dialog, on top of the update fixture.
class SettingsDialog : public UpdateCheck {
protected:
    // Opens the settings dialog, presses its button and closes it with the close box.
    void pressCheckVersion()
    {
        // Queued turns are used in order: the first, answered IDOK with the text button, presses
        // the panel's button, and the second closes the dialog with Cancel.
        modal.queue("CDialog", IDOK, L"button");
        modal.queue("CDialog", IDCANCEL);
        Q7CWxDialog dialog;
        // The panel's contents are built by buildSettingsPanel when the dialog is shown.
        dialog.content = buildSettingsPanel;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
};

// requestUpdateInfo is never called, so the body is still empty from SetUp and the panel reports
// the current version as the newest; the unqueued box takes the default, the first button.
TEST_F(SettingsDialog, ShowsTheVersionAndSaysItIsTheNewestWithoutAnAnswer)
{
    pressCheckVersion();
    const auto dialogs = modal.asked("CDialog");
    // The two records match the two queued turns, and the first one carries the dialog's title.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, L"Rhino Q7 Settings");
    const auto boxes = modal.asked("wxMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"This is already the newest version: 1.1.3.0016");
    EXPECT_EQ(boxes[0].title, L"Rhino Q7 Tidelink");
    // Only the low four bits, the button-type part of the flags, are compared, so icon bits may
    // vary.
    EXPECT_EQ(boxes[0].flags & 0xF, MB_OK);
}

TEST_F(SettingsDialog, OffersTheNewerVersionAndOpensItsAddressOnOk)
{
    server->answer(200, kNewer);
    requestUpdateInfo();
    // The answer is queued before the dialog opens, because the box appears inside DoModal.
    modal.queue("wxMessageBox", IDOK);
    pressCheckVersion();
    const auto boxes = modal.asked("wxMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // Unlike promptForUpdate's text, the panel's text has no leading spaces and no download
    // instruction.
    EXPECT_EQ(boxes[0].text, L"Latest Q7 Sync Version Available: 1.2.0.0001\nCurrent Q7 Sync Version: 1.1.3.0016");
    EXPECT_EQ(boxes[0].flags & 0xF, MB_OKCANCEL);
    ASSERT_EQ(modal.asked("ShellExecuteA").size(), 1u);
    EXPECT_EQ(modal.asked("ShellExecuteA")[0].detail("parameters"), L"https://example.com/q7/download?v=2");
    EXPECT_EQ(managementResults(), std::vector<std::string>{"success"});
}

TEST_F(SettingsDialog, CancelOpensNothing)
{
    server->answer(200, kNewer);
    requestUpdateInfo();
    modal.queue("wxMessageBox", IDCANCEL);
    pressCheckVersion();
    EXPECT_EQ(modal.asked("wxMessageBox").size(), 1u);
    EXPECT_TRUE(modal.asked("ShellExecuteA").empty());
    // Cancel leaves the address unopened and writes no management event.
    EXPECT_TRUE(managementResults().empty());
}

TEST_F(SettingsDialog, SpeaksChineseOnAChineseSystem)
{
    // 2052 switches the dialog title and the box text; TearDown restores the ID for later tests.
    winsim::setSystemDefaultLangID(2052);
    modal.queue("wxMessageBox", IDOK);
    pressCheckVersion();
    EXPECT_EQ(modal.asked("CDialog")[0].title, L"Rhino Q7 设置");
    ASSERT_EQ(modal.asked("wxMessageBox").size(), 1u);
    EXPECT_EQ(modal.asked("wxMessageBox")[0].text, L"已经是最新版本: 1.1.3.0016");
}

} // namespace
