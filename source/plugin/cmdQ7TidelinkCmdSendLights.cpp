// The Q7TidelinkSendLights command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// A parameterless command that asks the sync controller to send the lights.
class Q7TidelinkCmdSendLights : public CRhinoCommand {
public:
    Q7TidelinkCmdSendLights() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdSendLights() override = default;

    // Rhino identifies the command by this fixed UUID, so it must stay unchanged and distinct from
    // the other commands' UUIDs.
    ON_UUID CommandUUID() override { return ON_UuidFromString("9AE673F9-FACB-4138-BC2A-7361025180C2"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkSendLights"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

// This static instance, built at load after thePlugIn, is the command object Rhino runs.
static Q7TidelinkCmdSendLights theQ7TidelinkCmdSendLights;

CRhinoCommand::result Q7TidelinkCmdSendLights::RunCommand(const CRhinoCommandContext& )
{
    // The command reports success to Rhino either way; only a true result from sendLights prints
    // "Success".
    if (syncControllerInstance().sendLights())
        printToCommandLine("Success\n");
    return CRhinoCommand::success;
}
