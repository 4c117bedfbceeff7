// The content of the "Export Settings" dialog: what to export and how much of the layer structure
// to keep. Pressing Export collects the objects, checks them, asks for the target file and ends
// the host dialog with 5100 (export) or 5101 (stop). UI thread only.
#pragma once

#include <array>
#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "export/ExportOptions.h"
#include "rhinoSdk.h"
#include "ui/Q7CWxDialog.h"

// The controls the handlers read.
struct ExportSettingsControls {
    // "Export All", "Export by object selection", "Export by layer selection" in dialog order.
    std::array<wxRadioButton*, 3> modeButtons{};
    wxCheckBox* keepLayerStructure = nullptr;
    // Levels 1, 2 and 3.
    std::array<wxRadioButton*, 3> levelButtons{};
};

// The dialog content callback: builds the panel into the container and binds the handlers to the
// options, the command context and the host dialog, which outlive the dialog's content.
void buildExportSettingsPanel(ExportOptions& options, const CRhinoCommandContext& context, Q7CWxDialog& dialog,
                              Q7CWxDialog::wxNativeContaienrWindowCDlg* container);

// Enables the level buttons while the structure box is checked; changes no option.
void onKeepLayerStructureToggled(const ExportSettingsControls& controls);

// Fills the options from the controls and the document and ends the dialog, or keeps it open
// when no mode has been chosen.
void onExportButton(ExportOptions& options, const CRhinoCommandContext& context, Q7CWxDialog& dialog,
                    const ExportSettingsControls& controls);

// Mode ByLayerSelection: the exportable objects of the selected layers and of their visible
// sub-layers; a hidden layer hides its whole sub-tree.
void collectLayerObjects(CRhinoDoc& doc, ExportOptions& options);

// The file name the file dialog offers: the document's file stem with ".q7a"; empty for an
// unsaved document.
std::wstring defaultPackageName(const CRhinoDoc& doc);
