// Sync sessions as a user runs them: rhinohost with a saved document, the plug-in and a real
// renderer that Q7Plugin starts, with scripted answers to every question.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "BuildVersion.h"
#include "OtherUserFlood.h"
#include "RendererProcess.h"
#include "SyncScenario.h"

namespace {

using nlohmann::json;

// Runs thirteen commands in one host run, several of them repeated, and checks four records of
// that run: the printed replies, the questions asked, the reported events and the renderer's call
// journal. Repeats show which operations answer a second time without reporting again.
TEST_F(SyncScenario, ASessionRunsThroughEveryOperationAndReportsEachOnce)
{
    const auto r = run({.commands = "Q7TidelinkStart; Q7TidelinkStart; Q7TidelinkViewSyncOn; Q7TidelinkViewSyncOff; "
                                    "Q7TidelinkViewSyncOff; Q7TidelinkTidelinkOff; Q7TidelinkTidelinkOn; "
                                    "Q7TidelinkTidelinkOn; Q7TidelinkSendModel; Q7TidelinkSendLights; "
                                    "Q7TidelinkSendScenes; Q7TidelinkStop; Q7TidelinkSendModel"});
    // The process output and error are streamed on failure, so a crash in the host shows up beside
    // the exit code.
    EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    // Read in command order: the second Start answers "Connected!", ViewSyncOn while already on
    // answers "View sync on!", the second ViewSyncOff answers "View sync off!", and the final
    // SendModel after Stop answers "Not connected!".
    EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success.", "Connected!", "View sync on!", "Success",
                                                     "View sync off!", "Success", "Success",
                                                     // idle sending was on already: nothing to do
                                                     "Success", "Success", "Success", "Success", "Success",
                                                     "Not connected!"}))
        << r.process.out;
    // The refused SendModel is the only command that raises a box; the repeated commands only
    // print.
    ASSERT_EQ(r.questions.size(), 1u) << "only the last Send Model is refused with a box";

    // Each event is paired with the parameters that ownParams returns, so whole events can be
    // compared at once below.
    std::vector<std::pair<std::string, Params>> events;
    for (const auto& e : r.events)
        events.emplace_back(e.event, ownParams(e));
    // The last stop is the host's: it closes the document when it exits.
    ASSERT_EQ(events.size(), 12u);
    // The size is asserted before any indexing, so a short event list fails cleanly instead of
    // reading past the end.
    EXPECT_EQ(events[0], (std::pair<std::string, Params>{"S_launch", {{"q7_version", "2.7.0.15"}}}));
    EXPECT_EQ(events[1].first, "S_start");
    // Only one S_start appears although Start ran twice: the second Start reports nothing. Start
    // and live-sync events go through timed before comparing; the other events are compared as
    // they are.
    EXPECT_EQ(timed(events[1].second), (Params{{"q7_version", "2.7.0.15"}, {"operation", "first_sync"}}));
    EXPECT_EQ(events[2], (std::pair<std::string, Params>{"S_sync_view", {{"operation", "unsync"}}}));
    // Traced by command: ViewSyncOn while on and the second ViewSyncOff report nothing, so
    // events[2] is the first ViewSyncOff and events[3] is TidelinkOff.
    EXPECT_EQ(events[3].first, "S_sync_live");
    EXPECT_EQ(timed(events[3].second), (Params{{"q7_version", "2.7.0.15"}, {"operation", "stop"}}));
    // Switching idle sending back on turns view sync on through its own operation.
    EXPECT_EQ(events[4], (std::pair<std::string, Params>{"S_sync_view", {{"operation", "sync"}}}));
    EXPECT_EQ(events[5].first, "S_sync_live");
    EXPECT_EQ(timed(events[5].second), (Params{{"q7_version", "2.7.0.15"}, {"operation", "start"}}));
    // The second TidelinkOn still reports a live-sync start, though it printed only "Success".
    EXPECT_EQ(events[6].first, "S_sync_live");
    EXPECT_EQ(timed(events[6].second), (Params{{"q7_version", "2.7.0.15"}, {"operation", "start"}}));
    EXPECT_EQ(events[7], (std::pair<std::string, Params>{"S_sync_once", {{"sync_once", ""}}}));
    // The document has no lights and no named views.
    EXPECT_EQ(events[8], (std::pair<std::string, Params>{"S_sync_light", {{"value_number", "0"}}}));
    EXPECT_EQ(events[9], (std::pair<std::string, Params>{"S_sync_camera", {{"value_number", "0"}}}));
    // The two trailing stops are the explicit Stop and the stop when the host closes the document
    // at exit.
    for (size_t i : {10u, 11u}) {
        EXPECT_EQ(events[i].first, "S_start");
        EXPECT_EQ(timed(events[i].second), (Params{{"q7_version", "2.7.0.15"}, {"operation", "stop"}}));
    }

    // The connection sequence, in order, on the one session.
    const std::vector<std::string> expected = {
        "SetSyncMode",           "CreateSession",         "StartLinkQ7Render",       "Q7GetRenderVersion",
        "SetGenMatInstances",    "SetModelFilePath",      "Q7GetMetaData",           "Q7SetDccPluginInfo",
        "Q7ResetEntityProperty", "Q7SetEntityStringProperty", "Q7SetEntityStringProperty", "Q7SendMetaData",
        "Q7GetMetaData",         "Q7InitTesslineClient",  "Q7SetSceneSettings",      "Q7ProcessedSyncConnect"};
    std::vector<json> sequence;
    bool started = false;
    // Recording begins at the first SetSyncMode and ends once sixteen entries are kept, so calls
    // from later sends and the stop are left out. Q7GetCid and Q7GetLogDir are skipped wherever
    // they fall; for example, a journal of Q7GetCid, SetSyncMode, Q7GetLogDir, CreateSession keeps
    // SetSyncMode, CreateSession.
    for (const auto& entry : r.journal) {
        started = started || entry["function"] == "SetSyncMode";
        if (started && sequence.size() < expected.size() && entry["function"] != "Q7GetCid" &&
            entry["function"] != "Q7GetLogDir")
            sequence.push_back(entry);
    }
    ASSERT_EQ(sequence.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sequence[i]["function"], expected[i]) << i;
    // The indices below follow the expected list: 2 is StartLinkQ7Render, 5 SetModelFilePath, 7
    // Q7SetDccPluginInfo, 9 and 10 the two string properties, 13 Q7InitTesslineClient.
    const std::string doc = document().string();
    EXPECT_EQ(sequence[0]["args"]["mode"], 1);
    EXPECT_EQ(sequence[2]["args"]["documentPath"], doc);
    EXPECT_EQ(sequence[5]["args"]["path"], doc);
    // The plug-in info is the host name joined to the same version string that index 10 carries
    // alone.
    EXPECT_EQ(sequence[7]["args"]["info"], "Rhino-1.1.3.0016-usa");
    EXPECT_EQ(sequence[9]["args"]["value"], "Rhino");
    EXPECT_EQ(sequence[10]["args"]["key"], "plugin_version");
    EXPECT_EQ(sequence[10]["args"]["value"], "1.1.3.0016-usa");
    EXPECT_EQ(sequence[13]["args"]["host"], "127.0.0.1");
    EXPECT_EQ(sequence[13]["args"]["clientName"], "rhino");
    // One session for the whole run: the second Start reuses it rather than creating another.
    EXPECT_EQ(count(r.calls(), "CreateSession"), 1u);
    EXPECT_EQ(count(r.calls(), "DestroySession"), 1u);
    const auto calls = r.calls();
    // Both asserts guard the dereference below: DestroySession must exist and must not be the last
    // call.
    const auto destroyed = std::find(calls.begin(), calls.end(), "DestroySession");
    ASSERT_NE(destroyed, calls.end());
    ASSERT_NE(destroyed + 1, calls.end());
    EXPECT_EQ(*(destroyed + 1), "Q7GetRenderVersion") << "stop ends the session, then reports";
}

// Lights and named views reach the renderer only when the user sends them: the next session, which
// sends the whole model again, leaves them as they were.
TEST_F(SyncScenario, LightsAndNamedViewsSentInOneSessionStayThroughTheNext)
{
    // Overwrites the saved document with two point lights, one perspective named view and a single
    // triangle mesh before any run reads it.
    std::ofstream(document(), std::ios::trunc) << R"({"rhinohostScene": 1, "layers": [{"name": "Default"}],
      "lights": [{"name": "key", "style": "point", "location": [1, 2, 3]},
                 {"name": "fill", "style": "point", "location": [3, 2, 1]}],
      "namedViews": [{"name": "Front", "viewport": {"projection": "perspective", "location": [0, -10, 0],
                      "direction": [0, 1, 0], "up": [0, 0, 1]}}],
      "objects": [{"kind": "mesh", "name": "tri", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}]})";
    // Asks the running renderer on the test port for a dump and returns its first document. When
    // no reply arrives, the expectation fails and a null json is returned.
    const auto held = [&] {
        const auto reply = q7test::requestOnPort(port(), {{"request", "dump"}});
        EXPECT_TRUE(reply.has_value());
        return reply ? (*reply)["dump"]["documents"][0] : json();
    };

    // The first session sends lights and named views explicitly after connecting.
    const auto sent = run({.commands = "Q7TidelinkStart; Q7TidelinkSendLights; Q7TidelinkSendScenes"});
    ASSERT_EQ(sent.process.exitCode, 0) << sent.process.out << sent.process.err;
    const json before = held();
    ASSERT_EQ(before["lights"].size(), 2u) << before["lights"].dump();
    ASSERT_EQ(before["scenes"]["list"].size(), 1u) << before["scenes"].dump();

    const auto next = run({.commands = "Q7TidelinkStart"});
    ASSERT_EQ(next.process.exitCode, 0) << next.process.out << next.process.err;
    // A plain Start sends the model but not the lights, so what the renderer holds afterwards
    // comes from the first session.
    EXPECT_EQ(count(next.calls(), "Q7SendLights"), 0u);
    const json after = held();
    // One node after two full model sends means the second send replaced the first rather than
    // adding to it.
    EXPECT_EQ(after["nodes"].size(), 1u) << "the model sent again, not beside the first";
    EXPECT_EQ(after["lights"], before["lights"]);
    EXPECT_EQ(after["pathElementNames"], before["pathElementNames"]);
    EXPECT_EQ(after["scenes"], before["scenes"]);
}

// Turns continuous sync off and on again while view sync stays on. The On command prints "View
// sync on!" and then "Success", and reports no S_sync_view event, unlike the first test, where
// view sync had been switched off.
TEST_F(SyncScenario, ContinuousSyncBackOnWhileViewSyncIsOnSaysSoAndStillSucceeds)
{
    const auto r = run({.commands = "Q7TidelinkStart; Q7TidelinkTidelinkOff; Q7TidelinkTidelinkOn; Q7TidelinkStop"});
    EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success.", "Success", "View sync on!", "Success", "Success"}))
        << r.process.out;
    std::vector<std::string> names;
    for (const auto& e : r.events)
        names.push_back(e.event + (e.params.contains("operation") ? "/" + e.params.at("operation") : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"S_launch", "S_start/first_sync", "S_sync_live/stop", "S_sync_live/start",
                                               "S_start/stop", "S_start/stop"}))
        << "the host's exit closes the document, which stops once more";
}

TEST_F(SyncScenario, ClosingTheDocumentReportsStatisticsWhileSyncingAndAlwaysStops)
{
    const auto names = [](const HostRun& r) {
        std::vector<std::string> result;
        for (const auto& e : r.events)
            result.push_back(e.event + (e.params.contains("operation") ? "/" + e.params.at("operation") : ""));
        return result;
    };

    // Closing while connected reports S_statistics between the start and the stop.
    const auto synced = run({.commands = "Q7TidelinkStart; Close"});
    EXPECT_EQ(synced.process.exitCode, 0) << synced.process.out << synced.process.err;
    ASSERT_EQ(names(synced),
              (std::vector<std::string>{"S_launch", "S_start/first_sync", "S_statistics", "S_start/stop"}));
    // Nothing was sent or counted yet: zero counts and empty lists, and no multi-channel entry.
    EXPECT_EQ(ownParams(synced.events[2]), (Params{{"mesh_number", "0"},
                                                   {"instance_number", "0"},
                                                   {"material_uv_edit", "[]"},
                                                   {"map_format", "[]"},
                                                   {"light_number", "0"},
                                                   {"dcclight_type", "[]"}}));
    // If GetNodeStatics were never called, find returns end, which is not less than the
    // DestroySession position, so the expectation fails.
    const auto calls = synced.calls();
    const auto statics = std::find(calls.begin(), calls.end(), "GetNodeStatics");
    EXPECT_LT(statics, std::find(calls.begin(), calls.end(), "DestroySession")) << "counted before the session ends";
    EXPECT_EQ(count(calls, "DestroySession"), 1u);

    // Stopped first: the close stops again, without statistics (the second start on this
    // installation reports "sync").
    const auto stopped = run({.commands = "Q7TidelinkStart; Q7TidelinkStop; Close"});
    // This second Start reports "sync" because the marker written by the first run in this test is
    // still in the plug-in folder.
    EXPECT_EQ(names(stopped), (std::vector<std::string>{"S_launch", "S_start/sync", "S_start/stop", "S_start/stop"}));
    EXPECT_EQ(count(stopped.calls(), "GetNodeStatics"), 0u);
}

TEST_F(SyncScenario, TheFirstSuccessfulStartWritesTheMarkerLaterStartsReportSync)
{
    const auto marker = plugInFolder() / "rhino_tidelink";
    // With the document unsaved, Start is refused, and the marker must not exist afterwards.
    const auto refused = run({.commands = "Q7TidelinkStart", .savedDocument = false});
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a refused start writes no marker";

    const auto first = run({.commands = "Q7TidelinkStart; Q7TidelinkStop"});
    ASSERT_TRUE(std::filesystem::exists(marker)) << first.process.out;
    // The file is read in binary so the exact bytes, trailing newline included, are compared.
    std::ifstream in(marker, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "rhino_tidelink\n");
    // Asserted before indexing events[1], the start event that follows launch.
    ASSERT_GE(first.events.size(), 2u);
    EXPECT_EQ(first.events[1].params.at("operation"), "first_sync");

    const auto second = run({.commands = "Q7TidelinkStart; Q7TidelinkStop"});
    ASSERT_GE(second.events.size(), 2u);
    EXPECT_EQ(second.events[1].event, "S_start");
    EXPECT_EQ(second.events[1].params.at("operation"), "sync");
}


// A question as recorded, in the fields a test compares.
json asked(const json& q) { return {{"kind", q["kind"]}, {"text", q["text"]}, {"title", q["title"]}, {"flags", q["flags"]}}; }

// Each case sets one environment condition and a language, answers IDCANCEL to any box, and checks
// the box's text and flags, or that no box appears when the text is null.
TEST_F(SyncScenario, EveryRendererConditionEndsTheStartWithItsMessage)
{
    // A renderer "executable" that ends before it listens.
    const auto brokenInstall = dir / "broken install";
    std::filesystem::create_directories(brokenInstall);
    // A shell script that exits with status 3 at once, so the renderer never listens.
    std::ofstream(brokenInstall / "v7ireduz") << "#!/bin/sh\nexit 3\n";
    // owner_all replaces the file's permissions so the script can be executed by the test user.
    std::filesystem::permissions(brokenInstall / "v7ireduz", std::filesystem::perms::owner_all);
    // An existing folder without the renderer executable, used where the installation path must
    // not be found.
    const auto emptyInstall = dir / "empty install";
    std::filesystem::create_directories(emptyInstall);

    const struct {
        std::map<std::string, std::string> env;
        int lang;
        const char* text; // null: no box at all
        int flags;
    } cases[] = {
        {{{"Q7_RENDER_PATH", emptyInstall.string()}}, 1033,
         "Failed to start the V7 Ireduz! Failed to find the V7 Ireduz installation path. Click OK to manually "
         "specify the installation directory.",
         1},
        {{{"V7IREDUZ_STARTUP_MS", "60000"}}, 1033, "The V7 Ireduz is not opening", 0},
        {{{"V7IREDUZ_RENDERING", "1"}}, 1033,
         "Please retry after exit rendering mode or finish the rendering within V7 Ireduz", 0},
        {{{"V7IREDUZ_UPDATING", "1"}}, 2052, "渲染器正在升级,请升级完成后重试", 0},
        {{{"V7IREDUZ_REFUSE_LINKS", "1"}}, 1033, nullptr, 0},
        {{{"V7IREDUZ_REFUSE_LINKS", "1"}}, 2052, "用户取消", 0},
        {{{"Q7_RENDER_PATH", brokenInstall.string()}}, 1033, "Please launch V7 Ireduz manually then sync again", 0},
        {{{"V7IREDUZ_UNLINK", "1"}}, 1033, "Q7The model association with the V7 Ireduz has been broken", 0},
    };
    for (const auto& c : cases) {
        newPort();
        const auto r = run({.commands = "Q7TidelinkStart; Q7TidelinkStop",
                            .answers = {{{"answer", "IDCANCEL"}}},
                            .lang = c.lang,
                            .env = c.env});
        // The label joins the first environment key and the language, for example
        // "V7IREDUZ_REFUSE_LINKS 1033". This tells apart the two cases that share that key.
        const std::string label = c.env.begin()->first + " " + std::to_string(c.lang);
        EXPECT_EQ(r.process.exitCode, 0) << label << r.process.out << r.process.err;
        if (c.text) {
            ASSERT_EQ(r.questions.size(), 1u) << label << r.process.out;
            EXPECT_EQ(asked(r.questions[0]),
                      (json{{"kind", buildversion::kResultBoxKind},
                            {"text", c.text},
                            {"title", buildversion::resultBoxTitle(std::string("error"))},
                            {"flags", c.flags}}))
                << label;
        } else {
            EXPECT_TRUE(r.questions.empty()) << label << ": code 6 is silent in English";
        }
        // The failed Start prints nothing, so the only line is the Stop's "Success".
        EXPECT_EQ(r.printed(), std::vector<std::string>{"Success"}) << label << ": the start failed, the stop ran";
        const auto calls = r.calls();
        EXPECT_EQ(count(calls, "CreateSession"), 1u) << label;
        EXPECT_EQ(count(calls, "DestroySession"), 1u) << label << ": the failed start destroys its session";
        // SetGenMatInstances follows Q7GetRenderVersion in the connection sequence; zero calls
        // show that every case ends the start before that point.
        EXPECT_EQ(count(calls, "SetGenMatInstances"), 0u) << label;
        ASSERT_EQ(r.events.size(), 3u) << label << ": launch, the stop and the stop at exit, no start";
        // Both events after launch are stops; the failed start reports no S_start event.
        EXPECT_EQ(r.events[1].params.at("operation"), "stop");
        EXPECT_EQ(r.events[2].params.at("operation"), "stop");
    }
}

TEST_F(SyncScenario, AnotherUserReconnectingInATightLoopNeverKeepsTheUserOut)
{
    // The renderer is started directly on the test port, so the flood can connect before the host
    // runs.
    q7test::RendererProcess renderer({port(), dir / "data", dir / "renderer.log", {}});
    // Far more of another user's connections than may greet at once, each back as soon as it is dropped.
    constexpr int kConnections = 256;
    q7test::OtherUserFlood flood(port(), kConnections);
    // When the flood cannot be set up, the test is skipped rather than failed.
    if (!flood.failure().empty())
        GTEST_SKIP() << flood.failure();
    // Waits up to ten seconds until the flood has counted 1024 connections, four for each of its
    // 256.
    ASSERT_TRUE(flood.waitForConnections(4 * kConnections, std::chrono::seconds(10)));

    const uint64_t before = flood.connections();
    constexpr int kStarts = 20;
    // Twenty Start and Stop pairs in one host run, each followed by "; ", including the last.
    std::string commands;
    for (int i = 0; i < kStarts; ++i)
        commands += "Q7TidelinkStart; Q7TidelinkStop; ";
    const auto r = run({.commands = commands});
    EXPECT_TRUE(r.questions.empty()) << r.process.out;
    // Each of the twenty starts must print "Success."; a start shut out by the flood would lower
    // this count.
    EXPECT_EQ(count(r.printed(), "Success."), size_t{kStarts}) << r.process.out;
    size_t dumped = 0;
    for (int i = 0; i < kStarts; ++i) {
        // Each dump runs the renderer executable against the same port; a zero exit counts as a
        // reply.
        const ProcessResult dump = runProcess(q7test::rendererExecutable(), {"--dump"}, {{"Q7_RENDER_PORT", std::to_string(port())}});
        dumped += dump.exitCode == 0;
    }
    EXPECT_EQ(dumped, size_t{kStarts});
    // A count beyond before plus 256 shows the flood kept reconnecting during the whole run.
    EXPECT_GT(flood.connections(), before + kConnections) << "the other user's connections were dropped all along";
}

TEST_F(SyncScenario, ARendererOlderThan27IsRefusedBeforeAnyLinkMessage)
{
    const auto r = run({.commands = "Q7TidelinkStart", .env = {{"V7IREDUZ_VERSION", "2.6.9.10"}}});
    ASSERT_EQ(r.questions.size(), 1u) << r.process.out;
    EXPECT_EQ(asked(r.questions[0]),
              (json{{"kind", "RhinoMessageBox"},
                    {"text", "The current version of V7 Ireduz does not support current version of Rezod Iviv Uvizud, "
                             "please upgrade to version 2.7 and above."},
                    {"title", "Q7 Tidelink"},
                    {"flags", 0x10}}));
    // No reply is printed, the session is still destroyed, and no call after the version query is
    // made.
    EXPECT_TRUE(r.printed().empty());
    EXPECT_EQ(count(r.calls(), "DestroySession"), 1u);
    EXPECT_EQ(count(r.calls(), "SetGenMatInstances"), 0u);
}

TEST_F(SyncScenario, TheInstallFolderIsAskedForUntilQ7PluginAcceptsOne)
{
    const auto emptyInstall = dir / "empty install";
    std::filesystem::create_directories(emptyInstall);
    // The answers are used in order: OK to the failure box, browse to the empty folder, OK to the
    // "incorrect" box, browse to the binary folder, and OK to the success box.
    const auto r = run({.commands = "Q7TidelinkStart",
                        .answers = {{{"kind", buildversion::kResultBoxKind}, {"answer", "IDOK"}},
                                    {{"kind", "SHBrowseForFolderW"}, {"answer", "IDOK"}, {"text", emptyInstall.string()}},
                                    {{"kind", "RhinoMessageBox"}, {"answer", "IDOK"}},
                                    {{"kind", "SHBrowseForFolderW"}, {"answer", "IDOK"}, {"text", binaryFolder().string()}},
                                    {{"kind", buildversion::kResultBoxKind}, {"answer", "IDOK"}}},
                        .env = {{"Q7_RENDER_PATH", emptyInstall.string()}}});
    // Five questions means the empty folder was rejected once and the second folder was accepted.
    ASSERT_EQ(r.questions.size(), 5u) << r.process.out;
    EXPECT_EQ(r.questions[1]["text"], "Choose V7 Ireduz install path:");
    EXPECT_EQ(r.questions[1]["flags"], 8);
    EXPECT_EQ(asked(r.questions[2]),
              (json{{"kind", "RhinoMessageBox"}, {"text", "This path is incorrect!"}, {"title", "error"}, {"flags", 0}}));
    EXPECT_EQ(asked(r.questions[4]), (json{{"kind", buildversion::kResultBoxKind},
                                           {"text", "The installation directory was successfully specified. Please try again."},
                                           {"title", buildversion::resultBoxTitle(std::string())},
                                           {"flags", 0}}));
    // Accepting a folder ends this Start without connecting.
    EXPECT_TRUE(r.printed().empty()) << "the user must run Start again";
    // Two levels above the plug-in folder.
    std::ifstream in(dir / "q7_render_folder.strings", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // The file holds the chosen folder exactly, with no trailing newline.
    EXPECT_EQ(content.str(), binaryFolder().string());

    // Cancelling the folder browser right after the first box ends the start there.
    const auto cancelled = run({.commands = "Q7TidelinkStart",
                                .answers = {{{"kind", buildversion::kResultBoxKind}, {"answer", "IDOK"}},
                                            {{"kind", "SHBrowseForFolderW"}, {"answer", "IDCANCEL"}}},
                                .env = {{"Q7_RENDER_PATH", emptyInstall.string()}}});
    EXPECT_EQ(cancelled.questions.size(), 2u) << "a cancelled browser ends it without a second box";
}

TEST_F(SyncScenario, AProjectSyncedWithTheOldTextureTransferAsksFirst)
{
    // The project's metadata as an older plug-in left it, in the store of the renderer to be started.
    std::ofstream(dir / "data" / "projects.json")
        << json{{document().string(), {{"dccPluginInfo", "Rhino-0.10.1.0001"}}}}.dump();

    // Answering IDNO refuses the sync.
    const auto refused = run({.commands = "Q7TidelinkStart", .answers = {{{"kind", "TaskDialogIndirect"}, {"answer", "IDNO"}}}});
    ASSERT_EQ(refused.questions.size(), 1u) << refused.process.out;
    EXPECT_EQ(refused.questions[0]["kind"], "TaskDialogIndirect");
    EXPECT_EQ(refused.questions[0]["title"], "Information");
    EXPECT_EQ(refused.questions[0]["mainInstruction"], "When sync project,the mapping UV information will be "
                                                       "inconsistent and will need to be fixed manually.");
    EXPECT_EQ(refused.questions[0]["content"],
              "In the new version, the sync of texture mapping is improved. However, it will not be compatible with "
              "earlier versions of Q7 Sync plugin (prior to version .10.1.0001)");
    // Buttons are read as one string and searched for both labels, so their order and separators
    // are not checked.
    const std::string buttons = refused.questions[0]["buttons"];
    EXPECT_NE(buttons.find("Sync"), std::string::npos) << buttons;
    EXPECT_NE(buttons.find("Cancel"), std::string::npos) << buttons;
    EXPECT_TRUE(refused.printed().empty());
    EXPECT_EQ(count(refused.calls(), "Q7SetDccPluginInfo"), 0u) << "nothing is sent before the answer";
    // The refused start still destroys its session.
    EXPECT_EQ(count(refused.calls(), "DestroySession"), 1u);

    // IDYES lets the same start continue: it asks one question and then connects and stops
    // normally.
    const auto accepted = run({.commands = "Q7TidelinkStart; Q7TidelinkStop",
                               .answers = {{{"kind", "TaskDialogIndirect"}, {"answer", "IDYES"}}}});
    ASSERT_EQ(accepted.questions.size(), 1u);
    EXPECT_EQ(accepted.printed(), (std::vector<std::string>{"Success.", "Success"}));

    // The project now carries this plug-in's version: no question any more.
    const auto again = run({.commands = "Q7TidelinkStart; Q7TidelinkStop"});
    // The renderer's project store persists in the test folder between runs, so the version
    // written by the accepted run is what this run finds.
    EXPECT_TRUE(again.questions.empty());
    EXPECT_EQ(again.printed(), (std::vector<std::string>{"Success.", "Success"}));
}

} // namespace
