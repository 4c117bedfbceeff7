/*
 * Builds the export dialog's panel and handles its Export button. The button handler reads the
 * chosen mode and grouping into ExportOptions, then collects the objects for that mode. After that
 * it asks for a ".q7a" target and ends the dialog with wxID_OK, but only when a target was picked.
 * Every other outcome ends the dialog with wxID_CANCEL, and any error is shown first. The handlers
 * capture the options, context and dialog by reference, so all three must outlive the modal
 * dialog.
 */
#include "exportSettingsPanel.h"

#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "common/q7CommandLine.h"
#include "common/stdpaths.h"
#include "export/objectVisibility.h"
#include "logging/q7Logging.h"
#include "rhinoSdkLayerManager.h"
#include "rhinoSdkLayerNode.h"
#include "ui/UiText.h"

namespace {

// Going above this count only shows a notice. The export still goes ahead.
constexpr size_t kLargeExport = 10000;

// The system language is checked on every call, and Chinese (PRC) gets the Chinese text.
const wchar_t* largeExportNotice()
{
    // Decided when shown: the notice is this dialog's own, not one of the shared texts.
    return GetSystemDefaultLangID() == kChinesePrc
               ? L"导出物件数量大于10000，建议减少物件数量后再导出。"
               : L"The number of exported objects exceeds 10000, it is recommended to reduce the number of objects "
                 L"before exporting.";
}

wxRadioButton* radioButton(wxWindow* parent, const wxString& label)
{
    return new wxRadioButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                             "radioButton");
}

// The mode of the checked mode button; none checked: no mode.
std::optional<ExportMode> chosenMode(const ExportSettingsControls& controls)
{
    // Read in the order All, by layer, by object.
    const std::pair<wxRadioButton*, ExportMode> table[] = {
        {controls.modeButtons[0], ExportMode::ByDoc},
        {controls.modeButtons[2], ExportMode::ByLayerSelection},
        {controls.modeButtons[1], ExportMode::ByObjectSelection},
    };
    // The first checked button in the table decides the mode.
    for (const auto& [button, mode] : table)
        if (button && button->GetValue())
            return mode;
    return std::nullopt;
}

void readGrouping(ExportOptions& options, const ExportSettingsControls& controls)
{
    // Without the layer structure, everything is merged and the group level is 0.
    if (!controls.keepLayerStructure->GetValue()) {
        options.groupLevel = 0;
        options.mergeObjects = true;
        return;
    }
    struct Level {
        bool merge;
        int level;
    };
    // Only level 1 merges into the parent. For example, checking the second button gives merge
    // false and level 2. If no button is checked, the options keep their previous values.
    constexpr Level levels[] = {{true, 1}, {false, 2}, {false, 3}};
    for (size_t i = 0; i < std::size(levels); ++i) {
        if (controls.levelButtons[i]->GetValue()) {
            options.mergeObjects = levels[i].merge;
            options.groupLevel = levels[i].level;
            return;
        }
    }
}

void showError(const wchar_t* text) { RhinoMessageBox(text, messageBoxTitle(), MB_ICONERROR); }

// Fills options.objects for the mode; false (after its message) when the dialog must stop.
bool collectObjects(CRhinoDoc& doc, ExportOptions& options)
{
    switch (options.exportMode) {
    case ExportMode::ByDoc: {
        CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* object = it.First(); object; object = it.Next())
            if (isExportable(*object))
                options.objects.insert(object);
        return true;
    }
    case ExportMode::ByLayerSelection: {
        ON_SimpleArray<int> indices;
#if Q7_RHINO_VERSION >= 8
        // The layer manager call takes the document only from Rhino 8 on.
        const int count = RhinoLayerManagerSelectedLayers(doc, indices);
#else
        const int count = RhinoLayerManagerSelectedLayers(indices);
#endif
        for (int i = 0; i < indices.Count(); ++i)
            options.selectedLayers.insert(indices[i]);
        // A count of -1 or an empty selection stops the export with an error.
        if (count == -1 || options.selectedLayers.empty()) {
            showError(txtNoLayerSelected);
            return false;
        }
        collectLayerObjects(doc, options);
        return true;
    }
    case ExportMode::ByObjectSelection: {
        CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        // Objects with only some of their parts selected count as selected.
        it.EnableSelectedFilter(true, true);
        // The selection is gathered before filtering. So a selection with no exportable objects
        // gets past this check and later fails with txtNothingVisible.
        std::set<const CRhinoObject*> selected;
        for (CRhinoObject* object = it.First(); object; object = it.Next())
            selected.insert(object);
        if (selected.empty()) {
            showError(txtNoObjectSelected);
            return false;
        }
        for (const CRhinoObject* object : selected)
            if (isExportable(*object))
                options.objects.insert(object);
        return true;
    }
    }
    // Reached only for a mode value the switch does not list, and treated as success.
    return true;
}

// Depth-first over the layer tree. A layer is taken if it is selected or its parent was taken, so
// selecting a parent takes all its visible descendants. For example, if parent 0 is selected and
// child 3 is not, child 3 is still taken. A hidden layer returns before recursing, which skips its
// whole subtree.
void visitLayer(CRhinoDoc& doc, const CRhinoLayer& layer, int parentIndex, ExportOptions& options,
                std::set<int>& taken)
{
    if (!layer.IsVisible())
        return;
#if Q7_RHINO_VERSION >= 8
    if (!layer.ModelIsVisible())
        return;
#endif
    const int index = layer.Index();
    if (options.selectedLayers.contains(index) || taken.contains(parentIndex)) {
        ON_SimpleArray<CRhinoObject*> objects;
        doc.LookupObject(layer, objects);
        for (int i = 0; i < objects.Count(); ++i)
            if (objects[i] && isExportable(*objects[i]))
                options.objects.insert(objects[i]);
        // Recording the index lets the children of this layer inherit the selection.
        taken.insert(index);
    }
    CRhinoLayerNode node;
    node.Create(doc.m_layer_table, index, 0, 1, true);
    for (int i = 0; i < node.ChildNodeCount(); ++i)
        visitLayer(doc, doc.m_layer_table[node.ChildNode(i)->LayerIndex()], index, options, taken);
}

} // namespace

// Only top-level layers start a walk, with -1 as their parent, and recursion reaches the rest.
void collectLayerObjects(CRhinoDoc& doc, ExportOptions& options)
{
    std::set<int> taken;
    const CRhinoLayerTable& table = doc.m_layer_table;
    for (int i = 0; i < table.LayerCount(); ++i)
        if (!table[i].ParentLayer(false))
            visitLayer(doc, table[i], -1, options, taken);
}

// For example, a document saved as house.3dm suggests "house.q7a". An unsaved document, or a path
// that fails to convert, suggests nothing.
std::wstring defaultPackageName(const CRhinoDoc& doc)
{
    try {
        const std::filesystem::path path = stdpaths::fromWide(doc.GetPathName());
        if (path.empty())
            return {};
        return stdpaths::toWide(path.stem()) + L".q7a";
    } catch (const std::exception& e) {
        Q7_LOG_INFO("{}", e.what());
        return {};
    }
}

// The controls are captured by value. They are only pointers to windows owned by wx.
void buildExportSettingsPanel(ExportOptions& options, const CRhinoCommandContext& context, Q7CWxDialog& dialog,
                              Q7CWxDialog::wxNativeContaienrWindowCDlg* container)
{
    container->SetTitle(txtExportSettings);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(container, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                              "panel");
    auto* rows = new wxBoxSizer(wxVERTICAL);

    ExportSettingsControls controls;
    auto* modeBox = new wxStaticBoxSizer(wxVERTICAL, panel, txtExportOptions);
    controls.modeButtons[0] = radioButton(modeBox->GetStaticBox(), txtExportAll);
    controls.modeButtons[1] = radioButton(modeBox->GetStaticBox(), txtExportByObject);
    controls.modeButtons[2] = radioButton(modeBox->GetStaticBox(), txtExportByLayer);
    modeBox->Add(controls.modeButtons[0], 0, wxALL, 10);
    modeBox->Add(controls.modeButtons[1], 0, wxLEFT | wxRIGHT, 10);
    modeBox->Add(controls.modeButtons[2], 0, wxALL, 10);
    rows->Add(modeBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* groupBox = new wxStaticBoxSizer(wxVERTICAL, panel, txtGroupOptions);
    controls.keepLayerStructure = new wxCheckBox(groupBox->GetStaticBox(), wxID_ANY, txtKeepLayerStructure,
                                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    // The panel opens with the layer structure kept and level 1 chosen.
    controls.keepLayerStructure->SetValue(true);
    groupBox->Add(controls.keepLayerStructure, 0, wxALL, 10);
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    const wchar_t* const tips[] = {txtMergeToParent, txtKeepParent, txtKeepParentOuterChild};
    for (int level = 1; level <= 3; ++level) {
        // txtLayers is formatted with the level number 1, 2 or 3.
        wxRadioButton* button = radioButton(groupBox->GetStaticBox(), fmt::format(fmt::runtime(txtLayers), level));
        button->SetToolTip(tips[level - 1]);
        levelRow->Add(button, 0, wxLEFT | wxRIGHT, 10);
        controls.levelButtons[static_cast<size_t>(level - 1)] = button;
    }
    controls.levelButtons[0]->SetValue(true);
    groupBox->Add(levelRow, 0, wxLEFT | wxBOTTOM, 10);
    rows->Add(groupBox, 0, wxALL | wxEXPAND, 5);

    auto* exportButton = new wxButton(panel, wxID_ANY, txtExport, wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "button");
    rows->Add(exportButton, 0, wxALL | wxEXPAND, 5);

    panel->SetSizer(rows);
    outer->Add(panel, 1, wxALL, 20);
    container->SetSizer(outer);
    container->SetSize(container->GetBestSize());
    container->Centre(wxBOTH);

    controls.keepLayerStructure->Bind(wxEVT_CHECKBOX,
                                      [controls](wxCommandEvent&) { onKeepLayerStructureToggled(controls); });
    exportButton->Bind(wxEVT_BUTTON, [&options, &context, &dialog, controls](wxCommandEvent&) {
        onExportButton(options, context, dialog, controls);
    });
}

// The level buttons apply only while the layer structure is kept.
void onKeepLayerStructureToggled(const ExportSettingsControls& controls)
{
    const bool keep = controls.keepLayerStructure->GetValue();
    for (wxRadioButton* button : controls.levelButtons)
        button->Enable(keep);
}

void onExportButton(ExportOptions& options, const CRhinoCommandContext& context, Q7CWxDialog& dialog,
                    const ExportSettingsControls& controls)
{
    // Only a missing mode keeps the dialog open. Every later exit ends it.
    const std::optional<ExportMode> mode = chosenMode(controls);
    if (!mode) {
        // Nothing chosen yet: say so and let the user choose.
        showError(txtChooseExportMode);
        return;
    }
    options.exportMode = *mode;
    readGrouping(options, controls);

    CRhinoDoc* doc = context.Document();
    // A second press starts from a clean collection.
    options.objects.clear();
    options.selectedLayers.clear();
    // A missing document or a failed collection cancels the dialog. Any message has already been
    // shown.
    if (!doc || !collectObjects(*doc, options)) {
        dialog.EndDialog(wxID_CANCEL);
        return;
    }
    if (options.objects.empty()) {
        showError(txtNothingVisible);
        dialog.EndDialog(wxID_CANCEL);
        return;
    }
    // The notice is informational, and the flow continues to the file dialog.
    if (options.objects.size() > kLargeExport)
        RhinoMessageBox(largeExportNotice(), messageBoxTitle(), MB_ICONINFORMATION);

    // The suggested name comes from the document. The user must confirm before an existing file is
    // overwritten.
    wxFileDialog files(nullptr, txtExport, "", defaultPackageName(*doc), "q7a files(*.q7a) | *.q7a",
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (files.ShowModal() == wxID_OK) {
        // The target is set only here, just before the dialog ends with wxID_OK.
        options.targetPath = files.GetPath().ToStdWstring();
        dialog.EndDialog(wxID_OK);
        return;
    }
    // Closing the file dialog without a target cancels the whole export.
    dialog.EndDialog(wxID_CANCEL);
}
