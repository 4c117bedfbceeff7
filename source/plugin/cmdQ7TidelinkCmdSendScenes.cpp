// The Q7TidelinkSendScenes command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A command with no options that has the sync controller send the scenes.
class Q7TidelinkCmdSendScenes : public CRhinoCommand {
public:
    Q7TidelinkCmdSendScenes() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdSendScenes() override = default;

    // Rhino knows the command by this UUID, so it must stay stable and must not repeat another
    // command's UUID.
    ON_UUID CommandUUID() override { return ON_UuidFromString("D68D7018-B2D3-460E-A308-E47597F2BFAC"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkSendScenes"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// The only instance of this command, a static object constructed after the plug-in object.
static Q7TidelinkCmdSendScenes theQ7TidelinkCmdSendScenes;

CRhinoCommand::result Q7TidelinkCmdSendScenes::RunCommand(const CRhinoCommandContext& )
{
    // A failure from sendScenes prints nothing and still returns success to Rhino, so the printed
    // line is the only sign of the outcome.
    if (syncControllerInstance().sendScenes())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
