// Fixture for scenario tests: rhinohost runs the plug-in as a user would, against a real renderer
// that Q7Plugin starts on a leased port. The plug-in is copied into a folder of the test's own (so
// the first-sync marker and the install-folder file land there), and every modal question, Ravelin
// event and Q7Plugin call of the run is read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PortLease.h"
#include "ProcessRunner.h"
#include "TempDir.h"

struct RavelinEvent {
    std::string event;
    std::map<std::string, std::string> params;
};

struct HostRun {
    ProcessResult process;
    std::vector<nlohmann::json> questions; // as recorded: kind, text, title, flags, answer, ...
    std::vector<RavelinEvent> events;
    std::vector<nlohmann::json> journal; // Q7Plugin calls: function, session, args, result
    // Names of the journal's functions in call order.
    std::vector<std::string> calls() const;
    // Lines the plug-in printed with its prefix, without it.
    std::vector<std::string> printed() const;
};

class SyncScenario : public ::testing::Test {
protected:
    SyncScenario();
    ~SyncScenario() override;

    struct Options {
        std::string commands;
        std::vector<nlohmann::json> answers{};
        int lang = 1033;
        bool savedDocument = true;
        std::map<std::string, std::string> env{};
        // With a pause, the host reads its commands from its input: `commands`, then, once its
        // output holds `pauseAt`, the test's `atPause` runs, then `thenCommands`.
        std::string pauseAt{};
        std::function<void()> atPause{};
        std::string thenCommands{};
        // The largest file the host may write, in bytes (none: no limit of the test's).
        size_t fileSizeLimit = 0;
    };
    HostRun run(const Options& options);

    // The document file the host opens: a scene with a non-ASCII name.
    std::filesystem::path document() const { return dir / "模型 scene.json"; }
    std::filesystem::path plugInFolder() const { return dir / "plug-ins" / "Q7 Tidelink"; }
    uint16_t port() const { return lease->port(); }
    // Ends the renderer of this test's port, if one runs; the next run starts a fresh one.
    void shutdownRenderer();
    // A fresh port (and so a fresh renderer) for the following runs.
    void newPort();

    TempDir dir;
    std::unique_ptr<q7test::PortLease> lease;
};

using Params = std::map<std::string, std::string>;

// The event's own properties, after checking that the common ones came with it.
Params ownParams(const RavelinEvent& e);
// Checks the duration (whole milliseconds) and leaves it out.
Params timed(Params p);
size_t count(const std::vector<std::string>& v, const std::string& x);
