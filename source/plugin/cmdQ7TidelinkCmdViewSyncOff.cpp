// The Q7TidelinkViewSyncOff command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A command with no options that has the sync controller turn view sync off.
class Q7TidelinkCmdViewSyncOff : public CRhinoCommand {
public:
    Q7TidelinkCmdViewSyncOff() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdViewSyncOff() override = default;

    // Rhino identifies the command by this UUID, so it must stay fixed and unlike the other
    // commands' UUIDs.
    ON_UUID CommandUUID() override { return ON_UuidFromString("D0AE04D8-0B9C-45A7-9934-34BB2B68607B"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkViewSyncOff"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The static object, created after thePlugIn at load, is this command's only instance.
static Q7TidelinkCmdViewSyncOff theQ7TidelinkCmdViewSyncOff;

CRhinoCommand::result Q7TidelinkCmdViewSyncOff::RunCommand(const CRhinoCommandContext& )
{
    // "Success" appears only when viewSyncOff returns true; either way Rhino gets success.
    if (syncControllerInstance().viewSyncOff())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
