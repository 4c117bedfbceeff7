// The Q7TidelinkExport command: writes the model as a packaged ".q7a" scene.
#include "logging/q7Logging.h"
#include "rhinoSdk.h"

class Q7TidelinkCmdExport : public CRhinoCommand {
public:
    Q7TidelinkCmdExport() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdExport() override = default;

    ON_UUID CommandUUID() override { return ON_UuidFromString("189BC71B-C1E3-43F3-ABBE-3A0B037DA086"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkExport"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& context) override;
};

static Q7TidelinkCmdExport theQ7TidelinkCmdExport;

CRhinoCommand::result Q7TidelinkCmdExport::RunCommand(const CRhinoCommandContext&)
{
    // The settings dialog and the export driver are not part of this build yet.
    Q7_LOG_WARN("the export is not available in this build");
    return CRhinoCommand::success;
}
