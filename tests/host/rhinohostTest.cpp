// The stand-in Rhino as a user runs it: a separate process with the built plug-in.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "BuildVersion.h"
#include "PortLease.h"
#include "ProcessRunner.h"
#include "RendererProcess.h"
#include "TempDir.h"
#include "windows.h"

namespace {

// Reads the whole file into one string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts overlapping matches, because each search restarts one character past the previous match;
// count("aaa", "aa") is 2.
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Runs the rhinohost binary from the build folder in a separate process; each test gets a fresh
// log folder through Q7_LOG_DIR, where the plug-in writes rhino.log.
class Rhinohost : public ::testing::Test {
protected:
    ProcessResult run(std::vector<std::string> args, const std::string& input = {})
    {
        return runProcess(binaryFolder() / "rhinohost", args, {{"Q7_LOG_DIR", logs.path().string()}}, input);
    }

    TempDir logs;
};

TEST_F(Rhinohost, VersionPrintsTheAboutLineAtLoadAndForTheCommand)
{
    // --run takes a semicolon-separated list of commands and runs them in order.
    const auto r = run({"--run", "Q7TidelinkVersion"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The about line must appear twice, once when the plug-in loads and once for the command; the
    // day may be padded with a space.
    const std::regex about(R"(Q7 Tidelink for Rhino 1\.1\.3\.0016 \([A-Z][a-z][a-z] [ \d]\d \d{4} \d\d:\d\d:\d\d\) \n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), about), std::sregex_iterator()), 2)
        << r.out;

    const std::string log = readFile(logs / "rhino.log");
    const std::string rhinoMajor = std::to_string(buildversion::kMajor);
    // Each log line opens with a timestamp, the level [I], two numbers, and the source file and
    // line, then "#" and the function name.
    const std::string head = R"(\[\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[I\] \[\d+\] \[\d+\] <Q7TidelinkPlugin\.cpp:\d+#)";
    // The startup line names this build's Rhino major version and the plug-in version.
    EXPECT_TRUE(std::regex_search(log, std::regex(head + R"(CQ7TidelinkPlugIn::OnLoadPlugIn> \*{18} STARTUP )"
                                                         R"(Rhino-)" + rhinoMajor + R"(\.\d+\.\d+\.\d+ Q7TidelinkPlugin-usa\.1\.1\.3\.0016\n)")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(head + R"(CQ7TidelinkPlugIn::OnUnloadPlugIn> \*{18} SHUTDOWN )"
                                                         R"(Rhino-)" + rhinoMajor + R"(\.\d+\.\d+\.\d+ Q7TidelinkPlugin-usa\.1\.1\.3\.0016\n)")))
        << log;
}

TEST_F(Rhinohost, EveryCommandIsFoundAndEndsTheScriptCleanly)
{
    // The last entry is the Version command's UUID, so the about line is printed once at load and
    // once by that UUID.
    const auto r = run({"--run",
                        "Q7TidelinkStart; Q7TidelinkStop; Q7TidelinkSendModel; Q7TidelinkTidelinkOn; "
                        "Q7TidelinkTidelinkOff; Q7TidelinkViewSyncOn; Q7TidelinkViewSyncOff; Q7TidelinkSendScenes; "
                        "Q7TidelinkSendLights; Q7TidelinkSettings; Q7TidelinkExport; 47943140-E68B-4374-B735-9859CAD5E6FC"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Every name must resolve to a command.
    EXPECT_EQ(r.out.find("Unknown command"), std::string::npos) << r.out;
    EXPECT_EQ(count(r.out, "Q7 Tidelink for Rhino 1.1.3.0016"), 2u) << "the UUID ran the Version command";
}

TEST_F(Rhinohost, ScriptFileAndInteractivePromptRunTheSameCommands)
{
    // Names match without regard to case, so the lower-case line also runs Version: 3 about lines
    // are one at load plus two runs.
    std::ofstream(logs / "script.txt") << "# version twice\nQ7TidelinkVersion\nq7tidelinkversion\n";
    const auto scripted = run({"--script", (logs / "script.txt").string()});
    EXPECT_EQ(scripted.exitCode, 0);
    EXPECT_EQ(count(scripted.out, "Q7 Tidelink for Rhino"), 3u) << scripted.out;

    // With no arguments the host prompts on standard input until Exit; "Command: " is printed
    // before Version and again before Exit.
    const auto interactive = run({}, "Q7TidelinkVersion\nExit\n");
    EXPECT_EQ(interactive.exitCode, 0);
    EXPECT_EQ(count(interactive.out, "Command: "), 2u) << interactive.out;
    EXPECT_EQ(count(interactive.out, "Q7 Tidelink for Rhino"), 2u) << interactive.out;
}

// Whether GTK, GDK or GLib complained on standard error ("(rhinohost:PID): Gdk-CRITICAL **: ...").
bool toolkitComplained(const std::string& err)
{
    // Any one of these marks on standard error counts as a complaint.
    for (const char* mark : {"Gtk-", "Gdk-", "-WARNING **", "-CRITICAL **"})
        if (err.find(mark) != std::string::npos)
            return true;
    return false;
}

TEST_F(Rhinohost, RunsWithoutToolkitWarnings)
{
    // The plug-in starts wx, which starts GTK: no warning of GTK's start-up order, scripted or at
    // the prompt.
    for (const auto& [args, input] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--run", "Q7TidelinkVersion"}, ""}, {{}, "Q7TidelinkVersion\nExit\n"}}) {
        // Checks both the scripted run and the interactive prompt.
        const auto r = run(args, input);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_FALSE(toolkitComplained(r.err)) << r.err;
    }

    // Nor while the wait dialog shows its wx content: the renderer stays busy for 1.5 s after
    // every batch, so the start's batch and the edit's each wait far longer than the quick checks
    // before the dialog.
    const q7test::PortLease lease;
    // The renderer listens on a leased port and stays busy for 1500 ms after each batch.
    q7test::RendererProcess renderer(
        {.port = lease.port(), .dataDir = logs / "data", .logFile = logs / "renderer.log", .args = {"--busy-ms", "1500"}});
    // The --doc scene holds one triangle mesh named "box", which "Move box 0 0 1" then edits.
    std::ofstream(logs / "box.json") << R"({"rhinohostScene": 1, "objects": [{"kind": "mesh", "name": "box",
        "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "faces": [[0, 1, 2]]}}]})";
    // Q7_RENDER_PORT points the plug-in at the renderer, and Q7PLUGIN_JOURNAL names the JSON-lines
    // journal read below.
    const auto r = runProcess(binaryFolder() / "rhinohost",
                              {"--doc", (logs / "box.json").string(), "--run", "Q7TidelinkStart; Move box 0 0 1; Wait 300"},
                              {{"Q7_LOG_DIR", logs.path().string()},
                               {"Q7_RENDER_PORT", std::to_string(lease.port())},
                               {"Q7PLUGIN_JOURNAL", (logs / "journal.jsonl").string()}});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Q7 Tidelink: Success."), std::string::npos) << r.out;
    EXPECT_FALSE(toolkitComplained(r.err)) << r.err;
    size_t busyAnswers = 0;
    std::ifstream journal(logs / "journal.jsonl");
    for (std::string line; std::getline(journal, line);) {
        const auto entry = nlohmann::json::parse(line);
        // Counts Q7ProcessedSyncConnect entries with result 10, which the test takes as the busy
        // renderer's answer.
        busyAnswers += entry["function"] == "Q7ProcessedSyncConnect" && entry["result"] == 10;
    }
    EXPECT_GT(busyAnswers, 0u) << "the plug-in waited for the busy renderer";
}

TEST_F(Rhinohost, MistakesAreReportedWithAnExitCode)
{
    // A misspelled command ends the run with exit code 3.
    const auto unknown = run({"--run", "Q7TidelinkVersoin"});
    EXPECT_EQ(unknown.exitCode, 3);
    EXPECT_NE(unknown.out.find("Unknown command: Q7TidelinkVersoin\n"), std::string::npos);

    // A bad option value gives exit code 2, with the reason on standard error.
    const auto options = run({"--lang", "chinese"});
    EXPECT_EQ(options.exitCode, 2);
    EXPECT_NE(options.err.find("--lang takes a language id"), std::string::npos) << options.err;

    std::ofstream(logs / "answers.jsonl") << "{\"answer\": }\n";
    const auto answers = run({"--answers", (logs / "answers.jsonl").string(), "--run", "Q7TidelinkVersion"});
    EXPECT_EQ(answers.exitCode, 2);
    EXPECT_NE(answers.err.find("answers.jsonl:1: not a JSON object"), std::string::npos) << answers.err;

    // Six malformed Waits: no argument, two arguments, a negative value, a fraction, a word, and
    // 600001, which is over the limit. Each prints the usage line, the script goes on, and the run
    // still ends with code 3.
    const auto waits = run({"--run", "Wait; Wait 10 20; Wait -5; Wait 1.5; Wait ten; Wait 600001; Q7TidelinkVersion"});
    EXPECT_EQ(waits.exitCode, 3);
    EXPECT_EQ(count(waits.out, "Usage: Wait MS"), 6u) << waits.out;
    EXPECT_EQ(count(waits.out, "Q7 Tidelink for Rhino"), 2u) << "the script goes on: " << waits.out;
    // Wait 0 and Wait 30 are both in range.
    EXPECT_EQ(run({"--run", "Wait 0; Wait 30"}).exitCode, 0);

    // A plug-in file that cannot be found gives exit code 1.
    const auto missing = run({"--plugin", (logs / "none.rhp").string(), "--run", "Q7TidelinkVersion"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("Unable to load plug-in: "), std::string::npos) << missing.out;
}

TEST_F(Rhinohost, ASecondProcessLoadsWhileTheFirstHoldsTheNamedMutex)
{
    RunningProcess first(binaryFolder() / "rhinohost", {}, {{"Q7_LOG_DIR", logs.path().string()}});
    // The first host is waiting at its prompt, so its plug-in has loaded.
    ASSERT_TRUE(first.waitForOutput("Command: ")) << first.output();

    // Opening the same named mutex reports ERROR_ALREADY_EXISTS, which shows that the first
    // process holds it.
    HANDLE probe = CreateMutexW(nullptr, FALSE, L"Q7 Tidelink for Rhino");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the first host's plug-in created it";
    CloseHandle(probe);

    // The second host still loads the plug-in and runs Version: the about line appears at load and
    // for the command.
    const auto second = run({"--run", "Q7TidelinkVersion"});
    EXPECT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(count(second.out, "Q7 Tidelink for Rhino"), 2u);

    // close returns the first host's exit code.
    EXPECT_EQ(first.close(), 0);
}

} // namespace
