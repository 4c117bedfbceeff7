// The Q7TidelinkTidelinkOff command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "sync/cmdImplement.h"

// A command with no options that turns the controller's automatic sync off.
class Q7TidelinkCmdTidelinkOff : public CRhinoCommand {
public:
    Q7TidelinkCmdTidelinkOff() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdTidelinkOff() override = default;

    // A fixed UUID that Rhino identifies the command by; it must differ from the other commands'
    // UUIDs.
    ON_UUID CommandUUID() override { return ON_UuidFromString("E3F95DA1-73F4-4032-BA47-A564325CF343"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkTidelinkOff"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

static Q7TidelinkCmdTidelinkOff theQ7TidelinkCmdTidelinkOff;

// Unlike most commands, this one prints through printLine, which adds the line end itself.
CRhinoCommand::result Q7TidelinkCmdTidelinkOff::RunCommand(const CRhinoCommandContext& )
{
    // Rhino sees success whatever autoSyncOff returns; a false result only skips the "Success"
    // line.
    if (syncControllerInstance().autoSyncOff())
        printLine("Success");
    return CRhinoCommand::success;
}
