// The Q7TidelinkSendModel command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A parameterless command that tells the sync controller to send the model.
class Q7TidelinkCmdSendModel : public CRhinoCommand {
public:
    Q7TidelinkCmdSendModel() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdSendModel() override = default;

    // A fixed UUID that Rhino keys the command on; changing it makes Rhino treat this as a
    // different command.
    ON_UUID CommandUUID() override { return ON_UuidFromString("3BF781DA-A3B7-4420-8292-C834324D876C"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkSendModel"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The static object is the single instance of this command, created after thePlugIn because of the
// link order.
static Q7TidelinkCmdSendModel theQ7TidelinkCmdSendModel;

CRhinoCommand::result Q7TidelinkCmdSendModel::RunCommand(const CRhinoCommandContext& )
{
    // Whatever sendModel returns, Rhino sees success; a false result only leaves out the "Success"
    // line.
    if (syncControllerInstance().sendModel())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
