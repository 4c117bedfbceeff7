// Commands of the stand-in Rhino itself (as opposed to plug-in commands): document files, edits
// and the like. Each takes the words that follow its name on the command line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Returns false when the command failed; it has printed why.
using HostCommand = std::function<bool(const std::vector<std::wstring>& args)>;

struct HostCommandEntry {
    HostCommand run;
    std::string usage;
};

// Names are matched without regard to case.
void registerHostCommand(const std::wstring& name, HostCommand command, std::string usage);
const HostCommandEntry* findHostCommand(const std::wstring& name);
const std::map<std::wstring, HostCommandEntry>& hostCommands();
