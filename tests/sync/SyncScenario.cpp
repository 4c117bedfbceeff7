/*
 * Runs rhinohost as a child process for scenario tests and reads back what it leaves on disk. The
 * constructor lays out the test's temporary folder with plug-in copies, a data folder, a config
 * home and a document file. run() writes the answers file, removes the previous run's output
 * files, builds the environment and arguments, and launches the host in one of three ways. It then
 * parses the record, events and journal files into a HostRun. The port lease, and the renderer on
 * it, outlive single runs until shutdownRenderer or newPort ends or replaces them.
 */
#include "SyncScenario.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "BuildVersion.h"
#include "RendererProcess.h"

namespace {

// Parses one JSON value per non-empty line. A file that does not exist fails the stream at once
// and gives an empty list, while a line that is not JSON makes nlohmann's parse throw.
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

} // namespace

// Each journal entry's "function" field, in file order; an entry without that field fails the
// conversion to string.
std::vector<std::string> HostRun::calls() const
{
    std::vector<std::string> names;
    for (const auto& entry : journal)
        names.push_back(entry["function"]);
    return names;
}

std::vector<std::string> HostRun::printed() const
{
    const std::string prefix = "Q7 Tidelink: ";
    std::vector<std::string> lines;
    std::istringstream in(process.out);
    std::string line;
    // Every occurrence of the prefix starts a piece that ends at the next occurrence or at the
    // line's end, so "a Q7 Tidelink: x Q7 Tidelink: y" gives "x " and "y".
    while (std::getline(in, line))
        for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1))
            lines.push_back(line.substr(at + prefix.size(), line.find(prefix, at + 1) - at - prefix.size()));
    return lines;
}

SyncScenario::SyncScenario() : lease(std::make_unique<q7test::PortLease>())
{
    std::filesystem::create_directories(plugInFolder());
    // copy_file throws filesystem_error when a source file is absent from the build's bin folder,
    // so the fixture fails before any run.
    for (const char* file : {"Q7Conv.rhp", "Ravelin.dll", "waiting.gif", "7z.dll"})
        std::filesystem::copy_file(binaryFolder() / file, plugInFolder() / file);
    std::filesystem::create_directories(dir / "data");
    // The renderer's secret: the host's processes and this one's requests share it.
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The file exists before any run, so runs with savedDocument pass --doc a path that opens.
    std::ofstream(document()) << R"({"rhinohostScene": 1})";
}

SyncScenario::~SyncScenario() { shutdownRenderer(); }

void SyncScenario::shutdownRenderer()
{
    // The request is bounded by one second so teardown stays short.
    q7test::requestOnPort(port(), {{"request", "shutdown"}}, std::chrono::milliseconds(1000));
}

void SyncScenario::newPort()
{
    // The renderer on the old port is asked to end before the old lease is destroyed by the
    // replacement.
    shutdownRenderer();
    lease = std::make_unique<q7test::PortLease>();
}

HostRun SyncScenario::run(const Options& options)
{
    const auto answers = dir / "answers.jsonl";
    const auto record = dir / "record.jsonl";
    const auto events = dir / "events.jsonl";
    const auto journal = dir / "journal.jsonl";
    {
        // Truncated on every run, so answers from an earlier run in the same test never carry
        // over.
        std::ofstream out(answers, std::ios::trunc);
        for (const auto& a : options.answers)
            out << a.dump() << "\n";
    }
    // A run that writes none of these files then reads back as empty lists instead of the previous
    // run's data.
    for (const auto& file : {record, events, journal})
        std::filesystem::remove(file);

    std::map<std::string, std::string> env = {
        // The copied plug-in finds its libraries, and "comctl32.dll", in the build's bin folder.
        {"LD_LIBRARY_PATH", binaryFolder().string()},
        {"Q7_LOG_DIR", (dir / "logs").string()},
        {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"Q7_RENDER_PORT", std::to_string(port())},
        {"Q7_RENDER_PATH", binaryFolder().string()},
        {"Q7_RENDER_TIMEOUT_MS", "5000"},
        {"V7IREDUZ_DATA_DIR", (dir / "data").string()},
        {"V7IREDUZ_IDLE_EXIT_S", "60"},
        {"RAVELIN_EVENTS_FILE", events.string()},
        {"Q7PLUGIN_JOURNAL", journal.string()},
        // Nothing listens there: the update check fails at once and offers nothing.
        {"Q7_UPDATE_SERVICE_URL", "http://127.0.0.1:1"},
    };
    // Assignment replaces a default entry of the same key, so a test can override any of the
    // values above.
    for (const auto& [k, v] : options.env)
        env[k] = v;

    std::vector<std::string> args = {"--plugin", (plugInFolder() / "Q7Conv.rhp").string(),
                                     "--lang",   std::to_string(options.lang),
                                     "--answers", answers.string(),
                                     "--record", record.string()};
    // Without a pause the commands go on the command line; with one they are written to the host's
    // input further down.
    if (!options.atPause) {
        args.push_back("--run");
        args.push_back(options.commands);
    }
    if (options.savedDocument) {
        args.push_back("--doc");
        args.push_back(document().string());
    }
    HostRun result;
    if (options.atPause) {
        RunningProcess host(binaryFolder() / "rhinohost", args, env);
        host.write(options.commands + "\n");
        // If the text never shows up, atPause is skipped, but thenCommands and Exit are still
        // written so that the host can end within the 60-second close.
        const bool paused = host.waitForOutput(options.pauseAt);
        EXPECT_TRUE(paused) << "the host never printed \"" << options.pauseAt << "\"";
        if (paused)
            options.atPause();
        host.write(options.thenCommands + "\nExit\n");
        result.process.exitCode = host.close(std::chrono::seconds(60));
        result.process.out = host.output();
    } else if (options.fileSizeLimit) {
        const std::string limit = std::to_string(options.fileSizeLimit);
        // prlimit sets the soft and hard limits alike, e.g. limit 4096 gives "--fsize=4096:4096",
        // and "--" ends prlimit's own options so the host path and its arguments follow unchanged.
        args.insert(args.begin(), {"--fsize=" + limit + ":" + limit, "--", (binaryFolder() / "rhinohost").string()});
        result.process = runProcess("/usr/bin/prlimit", args, env, {}, std::chrono::seconds(60));
    } else {
        result.process = runProcess(binaryFolder() / "rhinohost", args, env, {}, std::chrono::seconds(60));
    }
    result.questions = jsonLines(record);
    for (const auto& entry : jsonLines(events)) {
        // Only ReportGA calls become events; other library calls in the file, such as
        // initialisation, are skipped.
        if (entry["call"] != "ReportGA")
            continue;
        RavelinEvent e{entry["event"], {}};
        // The params come as [key, value] pairs; a repeated key keeps its last value in the map.
        for (const auto& pair : entry["params"])
            e.params[pair[0]] = pair[1];
        result.events.push_back(e);
    }
    result.journal = jsonLines(journal);
    return result;
}

namespace {
// These six keys are the ones every event is expected to carry; ownParams strips them.
const std::set<std::string> kCommonKeys = {"dcc_version", "platform_type", "if_live", "cid", "env", "sync_version"};
} // namespace

Params ownParams(const RavelinEvent& e)
{
    Params own;
    for (const auto& [k, v] : e.params)
        if (!kCommonKeys.contains(k))
            own[k] = v;
    // A missing common key makes at() throw out_of_range, which fails the test instead of
    // producing a wrong map.
    EXPECT_EQ(e.params.at("platform_type"), "tidelink") << e.event;
    EXPECT_EQ(e.params.at("env"), "GLOBAL") << e.event;
    EXPECT_EQ(e.params.at("if_live"), "true") << e.event;
    EXPECT_EQ(e.params.at("sync_version"), "1.1.3.0016") << e.event;
    EXPECT_EQ(e.params.at("dcc_version"), std::string("rhino_") + buildversion::kVersionQuartet) << e.event;
    EXPECT_FALSE(e.params.at("cid").empty()) << e.event;
    return own;
}

Params timed(Params p)
{
    // The check wraps both lookup and parse, so an absent or non-numeric duration is a failure.
    // The copy then drops it, e.g. {"duration":"12","k":"v"} becomes {"k":"v"}.
    EXPECT_NO_THROW((void)std::stoll(p.at("duration")));
    p.erase("duration");
    return p;
}

// Occurrences of x in v; count({"a","b","a"}, "a") is 2.
size_t count(const std::vector<std::string>& v, const std::string& x) { return std::count(v.begin(), v.end(), x); }
