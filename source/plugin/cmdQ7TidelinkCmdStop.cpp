// The Q7TidelinkStop command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A command with no options that asks the sync controller to stop.
class Q7TidelinkCmdStop : public CRhinoCommand {
public:
    Q7TidelinkCmdStop() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdStop() override = default;

    // A stable UUID that Rhino knows the command by; it must stay unique.
    ON_UUID CommandUUID() override { return ON_UuidFromString("1443721B-26FE-40E0-AF40-52FA39F8B90E"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkStop"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The static object is the command's only instance, built after the plug-in object.
static Q7TidelinkCmdStop theQ7TidelinkCmdStop;

CRhinoCommand::result Q7TidelinkCmdStop::RunCommand(const CRhinoCommandContext& )
{
    // Success is returned to Rhino either way; only a true result from stop prints "Success".
    if (syncControllerInstance().stop())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
