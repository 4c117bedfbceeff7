// The Q7TidelinkSettings command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A command that only asks the sync controller to show its settings.
class Q7TidelinkCmdSettings : public CRhinoCommand {
public:
    Q7TidelinkCmdSettings() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdSettings() override = default;

    // A fixed UUID that Rhino uses to know the command; it must stay unique across the plug-in's
    // commands.
    ON_UUID CommandUUID() override { return ON_UuidFromString("E625C4A0-1CC1-4597-BCA6-5230C427C87B"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkSettings"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The static instance, constructed after thePlugIn, is the command object itself.
static Q7TidelinkCmdSettings theQ7TidelinkCmdSettings;

CRhinoCommand::result Q7TidelinkCmdSettings::RunCommand(const CRhinoCommandContext& )
{
    // A true result from showSettings prints "Success"; Rhino is told success whatever the result.
    if (syncControllerInstance().showSettings())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
