// The Q7TidelinkViewSyncOn command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A command with no options that asks the sync controller to turn view sync on.
class Q7TidelinkCmdViewSyncOn : public CRhinoCommand {
public:
    Q7TidelinkCmdViewSyncOn() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdViewSyncOn() override = default;

    // The command's identity for Rhino; the UUID must not change or match another command's.
    ON_UUID CommandUUID() override { return ON_UuidFromString("28E08B84-C7B2-4581-A786-EB17CAA9166D"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkViewSyncOn"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The static object is the single instance of this command, built after the plug-in object.
static Q7TidelinkCmdViewSyncOn theQ7TidelinkCmdViewSyncOn;

CRhinoCommand::result Q7TidelinkCmdViewSyncOn::RunCommand(const CRhinoCommandContext& )
{
    // A false result from viewSyncOn prints nothing, and Rhino is still told success.
    if (syncControllerInstance().viewSyncOn())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
