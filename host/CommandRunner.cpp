/*
 * Runs parsed command scripts one command at a time. Each command is looked up by name first among
 * the host commands, then among the plug-in commands, and each run is wrapped in begin and end
 * notifications so that event watchers see it as a Rhino command. The message loop settles after
 * every command that ran, and a requested exit skips the commands still left in the text.
 */
#include "CommandRunner.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "HostCommands.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RhinoHost.h"

namespace {
std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

// What event watchers see of a host command: Rhino's own commands are CRhinoCommands too. Not
// listed among the plug-in commands.
class HostCommandIdentity : public CRhinoCommand {
public:
    explicit HostCommandIdentity(std::wstring name) : m_name(std::move(name)) { rhinohost::unregisterCommand(this); }

    ON_UUID CommandUUID() override { return ON_nil_uuid; }
    const wchar_t* EnglishCommandName() override { return m_name.c_str(); }
    result RunCommand(const CRhinoCommandContext&) override { return nothing; }

private:
    std::wstring m_name;
};

HostCommandIdentity& hostCommandIdentity(const std::wstring& name)
{
    // There is one identity per name as typed, kept for the program's life, so every run of a
    // command notifies watchers with the same object; names that differ only in case get separate
    // identities even though they run the same host command.
    static std::map<std::wstring, std::unique_ptr<HostCommandIdentity>> identities;
    auto& identity = identities[name];
    if (!identity)
        identity = std::make_unique<HostCommandIdentity>(name);
    return *identity;
}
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
        // runCommand is called before the && so that a failed command does not keep later ones
        // from running; ok only remembers that one failed.
        ok = runCommand(command) && ok;
    }
    return ok;
}

bool CommandRunner::runCommand(const ScriptCommand& command)
{
    // words is never empty for commands from parseCommandScript, which drops any command without
    // words.
    const std::wstring& name = command.words.front();
    const std::vector<std::wstring> args(command.words.begin() + 1, command.words.end());
    bool ok = true;
    // Every command runs between OnBeginCommand and OnEndCommand, with the document that was
    // active when it began.
    if (const HostCommandEntry* host = findHostCommand(name)) {
        HostCommandIdentity& identity = hostCommandIdentity(name);
        const CRhinoCommandContext context(RhinoApp().ActiveDoc());
        rhinohost::notifyBeginCommand(identity, context);
        try {
            ok = host->run(args);
        } catch (const std::exception& e) {
            rhinohost::print(utf8(name) + ": " + e.what() + "\n");
            ok = false;
        }
        rhinohost::notifyEndCommand(identity, context, ok ? CRhinoCommand::success : CRhinoCommand::failure);
    } else if (CRhinoCommand* plugInCommand = rhinohost::findCommand(name)) {
        // The command is refused before any notification, so watchers see no begin or end for it.
        if (!args.empty()) {
            rhinohost::print("Command " + utf8(name) + " takes no options\n");
            return false;
        }
        const CRhinoCommandContext context(RhinoApp().ActiveDoc());
        rhinohost::notifyBeginCommand(*plugInCommand, context);
        const CRhinoCommand::result result = plugInCommand->RunCommand(context);
        rhinohost::notifyEndCommand(*plugInCommand, context, result);
        ok = result == CRhinoCommand::success;
    } else {
        rhinohost::print("Unknown command: " + utf8(name) + "\n");
        return false;
    }
    // Only a command that ran reaches this point; unknown and refused commands have already
    // returned.
    loop_.settle();
    return ok;
}
