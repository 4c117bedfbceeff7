#include "CommandRunner.h"

#include <stdexcept>

#include "HostCommands.h"
#include "rhinoHost/RhinoHost.h"

namespace {
std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }
} // namespace

bool CommandRunner::runText(const std::string& utf8Text)
{
    std::vector<ScriptCommand> commands;
    try {
        commands = parseCommandScript(utf8Text);
    } catch (const std::exception& e) {
        rhinohost::print(std::string("Command script error: ") + e.what() + "\n");
        return false;
    }
    bool ok = true;
    for (const ScriptCommand& command : commands) {
        if (exitRequested_)
            break;
        ok = runCommand(command) && ok;
    }
    return ok;
}

bool CommandRunner::runCommand(const ScriptCommand& command)
{
    const std::wstring& name = command.words.front();
    const std::vector<std::wstring> args(command.words.begin() + 1, command.words.end());
    bool ok = true;
    if (const HostCommandEntry* host = findHostCommand(name)) {
        ok = host->run(args);
    } else if (CRhinoCommand* plugInCommand = rhinohost::findCommand(name)) {
        if (!args.empty()) {
            rhinohost::print("Command " + utf8(name) + " takes no options\n");
            return false;
        }
        CRhinoCommandContext context(RhinoApp().ActiveDoc());
        ok = plugInCommand->RunCommand(context) == CRhinoCommand::success;
    } else {
        rhinohost::print("Unknown command: " + utf8(name) + "\n");
        return false;
    }
    loop_.settle();
    return ok;
}
