// The Q7TidelinkStart command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "common/q7CommandLine.h"
#include "sync/cmdImplement.h"

// The only command here that hands the sync controller the document the command runs in.
class Q7TidelinkCmdStart : public CRhinoCommand {
public:
    Q7TidelinkCmdStart() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdStart() override = default;

    // Rhino identifies the command by this UUID, which must not change or repeat another
    // command's.
    ON_UUID CommandUUID() override { return ON_UuidFromString("9C9B275D-0148-42C7-ADD2-00A794FF6F2F"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkStart"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& context) override;
};

static Q7TidelinkCmdStart theQ7TidelinkCmdStart;

// The start call gets context.Document(), the document Rhino runs this command in.
CRhinoCommand::result Q7TidelinkCmdStart::RunCommand(const CRhinoCommandContext& context)
{
    // This line prints "Success." with a full stop, unlike the other commands. A false result
    // prints nothing, and Rhino still sees success.
    if (syncControllerInstance().start(context.Document()))
        printToCommandLine("Success.\n");
    return CRhinoCommand::success;
}
