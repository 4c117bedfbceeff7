// The Q7TidelinkVersion command: an entry into the sync controller.
#include "Q7TidelinkPlugin.h"
#include "sync/cmdImplement.h"

// A command that has the sync controller print the version; it takes no options.
class Q7TidelinkCmdVersion : public CRhinoCommand {
public:
    Q7TidelinkCmdVersion() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdVersion() override = default;

    // A fixed UUID by which Rhino knows the command, distinct from the other commands' UUIDs.
    ON_UUID CommandUUID() override { return ON_UuidFromString("47943140-E68B-4374-B735-9859CAD5E6FC"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkVersion"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& ) override;
};

static Q7TidelinkCmdVersion theQ7TidelinkCmdVersion;

CRhinoCommand::result Q7TidelinkCmdVersion::RunCommand(const CRhinoCommandContext& )
{
    // printVersion returns nothing, so this command prints no "Success" line of its own and always
    // returns success.
    syncControllerInstance().printVersion();
    return CRhinoCommand::success;
}
