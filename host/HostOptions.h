// Command-line options of the stand-in Rhino.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::vector<std::filesystem::path> plugIns;
    // Commands given with --run, and a script file given with --script; run in that order.
    std::optional<std::string> run;
    std::optional<std::filesystem::path> script;
    // A scene file opened before any command runs (else the host starts with a new document).
    std::optional<std::filesystem::path> document;
    std::optional<std::filesystem::path> answers;
    std::optional<std::filesystem::path> record;
    int langId = 1033;
    bool help = false;

    bool interactive() const { return !run && !script; }
};

// Parses argv; throws std::runtime_error with a message for the user on bad options.
HostOptions parseHostOptions(int argc, char** argv, const std::filesystem::path& defaultPlugIn);

const char* hostUsage();
