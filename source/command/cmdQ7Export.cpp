// The Q7TidelinkExport command: writes the model, the objects of the selected layers or the
// selected objects as a packaged ".q7a" scene.
#include "command/exportSettingsPanel.h"
#include "export/ExportOptions.h"
#include "logging/q7Logging.h"
#include "rhinoSdk.h"
#include "ui/Q7CWxDialog.h"

class Q7TidelinkCmdExport : public CRhinoCommand {
public:
    Q7TidelinkCmdExport() : CRhinoCommand(false, false, nullptr, false) {}
    ~Q7TidelinkCmdExport() override = default;

    ON_UUID CommandUUID() override { return ON_UuidFromString("189BC71B-C1E3-43F3-ABBE-3A0B037DA086"); }
    const wchar_t* EnglishCommandName() override { return L"Q7TidelinkExport"; }
    CRhinoCommand::result RunCommand(const CRhinoCommandContext& context) override;
};

static Q7TidelinkCmdExport theQ7TidelinkCmdExport;

CRhinoCommand::result Q7TidelinkCmdExport::RunCommand(const CRhinoCommandContext& context)
{
    ExportOptions options;
    Q7CWxDialog dialog;
    dialog.content = [&options, &context, &dialog](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildExportSettingsPanel(options, context, dialog, container);
    };
    // Anything but Export, a target chosen, leaves without a trace.
    if (dialog.DoModal() != wxID_OK)
        return CRhinoCommand::success;
    Q7_LOG_INFO("ExportMode:{}, ObjectSelection:{}", options.exportMode, options.objects.size());

    // The export driver is not part of this build yet.
    Q7_LOG_WARN("the export is not available in this build");
    return CRhinoCommand::success;
}
