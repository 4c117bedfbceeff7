// The Q7TidelinkTidelinkOn command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "sync/cmdImplement.h"

// A command with no options that turns the controller's automatic sync on.
class Q7TidelinkCmdTidelinkOn : public CRhinoCommand {
public:
    Q7TidelinkCmdTidelinkOn() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdTidelinkOn() override = default;

    // Rhino keys the command on this UUID, so it must stay unchanged and unique.
    ON_UUID CommandUUID() override { return ON_UuidFromString("27EABCDA-C302-4BB4-98FA-15C9FF098142"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkTidelinkOn"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

static Q7TidelinkCmdTidelinkOn theQ7TidelinkCmdTidelinkOn;

// This prints through printLine, which adds the line end, like the TidelinkOff command.
CRhinoCommand::result Q7TidelinkCmdTidelinkOn::RunCommand(const CRhinoCommandContext& )
{
    // When autoSyncOn returns false nothing is printed, yet Rhino is still told success.
    if (syncControllerInstance().autoSyncOn())
        printLine("Success");
    return CRhinoCommand::success;
}
