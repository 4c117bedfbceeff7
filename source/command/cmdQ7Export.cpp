// The Q7TidelinkExport command: writes the model, the objects of the selected layers or the
// selected objects as a packaged ".q7a" scene.
#include <exception>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "analytics/Q7ReporterPair.h"
#include "command/exportSettingsPanel.h"
#include "common/q7CommandLine.h"
#include "common/q7TextConversion.h"
#include "export/ExportOptions.h"
#include "export/q7RhinoExporterTf.h"
#include "logging/q7Logging.h"
#include "rhinoSdk.h"
#include "ui/Q7CWxDialog.h"
#include "ui/UiText.h"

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
    // The merged models' sessions end when the driver goes, after the usage event.
    Q7RhinoExporterTf exporter(context.Document());
    try {
        // Anything but Export with a target chosen leaves without a trace.
        if (dialog.DoModal() != wxID_OK)
            return CRhinoCommand::success;
        Q7_LOG_INFO("ExportMode:{}, ObjectSelection:{}", options.exportMode, options.objects.size());
        exporter.exportToQ7a(options);
    } catch (const std::exception& e) {
        // Nothing was written over the target; the user learns why.
        Q7_LOG_ERROR("{}", e.what());
        const std::wstring text = fmt::format(fmt::runtime(txtExportFailedBecause), wideFromUtf8(e.what()));
        RhinoMessageBox(text.c_str(), messageBoxTitle(), MB_ICONERROR);
        return CRhinoCommand::failure;
    }
    RhinoMessageBox(txtExportSucceeded, messageBoxTitle(), 0);
    {
        Q7ReporterPair usage("export");
        usage.addProperty("if_select", options.exportMode != ExportMode::ByDoc);
        usage.addProperty("group", options.groupLevel);
    }
    return CRhinoCommand::success;
}
