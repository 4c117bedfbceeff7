// The export settings dialog driven as a script drives it: controls clicked by label, the file
// dialog and the message boxes answered by the modal recorder.
#include "command/exportSettingsPanel.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>

#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "ModalRecorder.h"
#include "TempDir.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/RhinoHost.h"

namespace {

// The outcome of one scripted run of the export dialog: DoModal's result, the options it filled,
// and the questions the recorder saw.
struct DialogRun {
    INT_PTR result = 0;
    ExportOptions options;
    std::vector<RecordedQuestion> boxes; // RhinoMessageBox questions in order
    std::vector<RecordedQuestion> files; // wxFileDialog questions
};

// Opens the dialog on doc, clicks the named controls in order, then Export (unless the clicks end
// the dialog); the file dialog gets fileAnswer.
// A target in an existing folder with a non-ASCII name.
std::wstring target()
{
    // Function statics give one folder for the whole test program, so every call returns the same
    // path and tests can compare options.targetPath against target().
    static const TempDir dir;
    static const std::filesystem::path folder = [] {
        // The non-ASCII folder name checks that the path survives the trip from UTF-8 to wide
        // text.
        const std::filesystem::path f = dir.path() / std::u8string(u8"导出");
        std::filesystem::create_directories(f);
        return f;
    }();
    const std::u8string name = (folder / "out.q7a").u8string();
    // The UTF-8 bytes go through ON_String into ON_wString to give the wide string the dialog
    // reports.
    return ON_wString(ON_String(reinterpret_cast<const char*>(name.c_str()))).Array();
}

// By default the file dialog answers IDOK with target(); more lets a caller queue further answers
// after the defaults.
DialogRun runDialog(CRhinoDoc& doc, const std::vector<std::wstring>& clicks,
                    ModalRecorder::Answer fileAnswer = {IDOK, target(), {}},
                    std::function<void(ModalRecorder&)> more = {})
{
    // CDialog answers are queued in the order they apply: the clicks, then Export, then a cancel
    // for a dialog still open afterwards.
    ModalRecorder modal;
    for (const std::wstring& click : clicks)
        modal.queue("CDialog", IDOK, click);
    modal.queue("CDialog", IDOK, L"Export");
    // A dialog kept open afterwards is closed.
    modal.queue("CDialog", IDCANCEL);
    modal.queue("wxFileDialog", fileAnswer);
    if (more)
        more(modal);
    DialogRun run;
    const CRhinoCommandContext context(&doc);
    Q7CWxDialog dialog;
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildExportSettingsPanel(run.options, context, dialog, container);
    };
    // The recorder is read only after DoModal returns, when every question of the run has been
    // asked.
    run.result = dialog.DoModal();
    run.boxes = modal.asked("RhinoMessageBox");
    run.files = modal.asked("wxFileDialog");
    return run;
}

class ExportSettings : public ::testing::Test {
protected:
    // The export runs on the active document; the layer manager of Rhino 7 and 6 shows that one.
    void SetUp() override { rhinohost::setActiveDoc(&doc); }
    // The active document is cleared so no later test sees this fixture's destroyed document.
    void TearDown() override { rhinohost::setActiveDoc(nullptr); }

    // Members are built in declaration order, so doc exists before edit and build, which are given
    // it.
    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
};

TEST_F(ExportSettings, GroupingFollowsTheStructureBoxAndTheLevelButtons)
{
    build.mesh(L"a").done();
    struct Case {
        std::vector<std::wstring> clicks;
        int groupLevel;
        bool merge;
    };
    // Each case gives the clicks and then the expected level and merge flag. For example, Export
    // All followed by "3 layers" gives level 3 without merging, while also clicking "Keep layer
    // Structure" gives level 0 with merging.
    const Case cases[] = {
        {{L"Export All"}, 1, true},
        {{L"Export All", L"2 layers"}, 2, false},
        {{L"Export All", L"3 layers"}, 3, false},
        {{L"Export All", L"3 layers", L"Keep layer Structure"}, 0, true},
        // Toggled twice: the level chosen before counts again.
        {{L"Export All", L"3 layers", L"check", L"check"}, 3, false},
    };
    for (const Case& c : cases) {
        const DialogRun run = runDialog(doc, c.clicks);
        EXPECT_EQ(run.result, wxID_OK);
        // The click count is streamed to help tell the failing case apart.
        EXPECT_EQ(run.options.groupLevel, c.groupLevel) << c.clicks.size();
        EXPECT_EQ(run.options.mergeObjects, c.merge) << c.clicks.size();
        EXPECT_EQ(run.options.exportMode, ExportMode::ByDoc);
        EXPECT_EQ(run.options.targetPath, target());
    }
}

TEST_F(ExportSettings, TheStructureBoxEnablesTheLevelButtonsAndKeepsTheirChoice)
{
    build.mesh(L"a").done();
    ModalRecorder modal;
    std::vector<std::pair<bool, bool>> seen; // (level 3 enabled, level 3 checked) after each click
    Q7CWxDialog dialog;
    // Searches the container's window tree recursively for the radio button labelled "3 layers"
    // and records whether it is enabled and checked. A failed ASSERT inside this void lambda
    // leaves only the lambda, but the failure is still recorded.
    const auto look = [&seen, &dialog] {
        ASSERT_NE(dialog.container, nullptr);
        wxRadioButton* level3 = nullptr;
        std::function<void(wxWindow*)> find = [&](wxWindow* parent) {
            for (wxWindow* child : parent->GetChildren()) {
                if (child->GetLabel() == "3 layers")
                    level3 = dynamic_cast<wxRadioButton*>(child);
                find(child);
            }
        };
        find(dialog.container);
        ASSERT_NE(level3, nullptr);
        seen.emplace_back(level3->IsEnabled(), level3->GetValue());
    };
    // The three looks should see level 3 enabled and checked, then disabled yet still checked
    // after the box is toggled, then enabled and checked again after the second toggle.
    modal.queue("CDialog", IDOK, L"3 layers");
    modal.queue("CDialog", ModalRecorder::Answer{IDOK, L"check", look});
    modal.queue("CDialog", ModalRecorder::Answer{IDOK, L"check", look});
    modal.queue("CDialog", ModalRecorder::Answer{IDCANCEL, L"", look});
    ExportOptions options;
    const CRhinoCommandContext context(&doc);
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildExportSettingsPanel(options, context, dialog, container);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}, {true, true}}));
    EXPECT_EQ(options.objects.size(), 0u) << "a dialog closed by its close box fills nothing";
}

TEST_F(ExportSettings, ByDocTakesLockedButNotHiddenOrOffLayerObjects)
{
    // The document holds plain, locked, hidden, no-space and page-space meshes, a mesh on the
    // model-invisible layer "Off", and a curve.
    build.layer(L"Off").modelInvisible()
        .mesh(L"plain").mesh(L"locked").locked().mesh(L"hidden").hidden()
        .mesh(L"flag off").space(ON::no_space).mesh(L"on a page").space(ON::page_space)
        .mesh(L"off layer").on(L"Off").curve(L"curve").done();
    const DialogRun run = runDialog(doc, {L"Export All"});
    // The major version chosen at build time picks the expectation, because only Rhino 8 leaves
    // out the mesh on the model-invisible layer.
    if (buildversion::kMajor >= 8) {
        EXPECT_EQ(run.options.objects, (std::set<const CRhinoObject*>{&build.object(L"plain"), &build.object(L"locked"),
                                                                      &build.object(L"on a page")}));
    } else {
        // Rhino 7 and 6 do not ask whether the layer is shown in the model.
        EXPECT_EQ(run.options.objects,
                  (std::set<const CRhinoObject*>{&build.object(L"plain"), &build.object(L"locked"),
                                                 &build.object(L"on a page"), &build.object(L"off layer")}));
    }
}

TEST_F(ExportSettings, LayerWalkTakesSelectedSubTreesBelowVisibleLayersOnce)
{
    // A is visible with A1 visible and A2 hidden (A2x below A2); H is hidden with H1 below it; M
    // is off in the model with M1 below it; each layer holds one mesh.
    build.layer(L"A").layer(L"A1", L"A").layer(L"A2", L"A").invisible().layer(L"A2x", L"A2")
        .layer(L"H").invisible().layer(L"H1", L"H")
        .layer(L"M").modelInvisible().layer(L"M1", L"M")
        .mesh(L"a").on(L"A").mesh(L"a1").on(L"A1").mesh(L"a2").on(L"A2").mesh(L"a2x").on(L"A2x")
        .mesh(L"h1").on(L"H1").mesh(L"m1").on(L"M1").done();
    struct Case {
        std::vector<std::wstring> layers;
        std::vector<std::wstring> objects;
    };
    const Case cases[] = {
        // A selected layer brings its visible sub-layers; a hidden sub-layer hides its sub-tree.
        {{L"A"}, {L"a", L"a1"}},
        // Parent and child both selected: each object once.
        {{L"A", L"A1"}, {L"a", L"a1"}},
        // Below a hidden parent (hidden or off in the model) nothing is taken.
        {{L"H1"}, {}},
        // Rhino 7 and 6 test the layer's own visibility only.
        {{L"M1"}, buildversion::kMajor >= 8 ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"m1"}},
        {{L"A2x"}, {}},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        for (const std::wstring& layer : c.layers)
            options.selectedLayers.insert(build.layerIndex(layer));
        // Calls the layer walk directly, without the dialog, using only the selected layer
        // indices.
        collectLayerObjects(doc, options);
        std::set<const CRhinoObject*> expected;
        for (const std::wstring& name : c.objects)
            expected.insert(&build.object(name));
        EXPECT_EQ(options.objects, expected) << c.layers.size() << " layers from " << c.layers[0].size();
    }
}

TEST_F(ExportSettings, MessagesStopTheDialogWithTheirTextsAndFlags)
{
    // The document's only object is a hidden mesh, so no export mode finds anything visible.
    build.layer(L"Empty").mesh(L"hidden").hidden().done();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::wstring mode;
        std::wstring text;
    };
    const Case cases[] = {
        {"layer manager hidden", [&] { edit.setLayerManagerVisible(false); }, L"Export by layer selection",
         L"Layer manager window not visible or no layer has been selected!\r\nPlease open layer manager window and "
         L"select layers before export."},
        {"no layer selected",
         [&] {
             edit.setLayerManagerVisible(true);
             edit.setLayerManagerSelection({});
         },
         L"Export by layer selection",
         L"Layer manager window not visible or no layer has been selected!\r\nPlease open layer manager window and "
         L"select layers before export."},
        {"nothing selected", [&] { edit.deselectAll(); }, L"Export by object selection",
         L"No objects has been selected. Please select objects and retry."},
        {"nothing visible", [] {}, L"Export All", L"Export failed：ensure at least one object is visible then retry."},
        {"a selected layer without visible objects", [&] { edit.setLayerManagerSelection({build.layerIndex(L"Empty")}); },
         L"Export by layer selection", L"Export failed：ensure at least one object is visible then retry."},
    };
    for (const Case& c : cases) {
        // The cases run in order on one document and their edits stay, so each case starts from
        // the state the previous one left.
        c.setUp();
        const DialogRun run = runDialog(doc, {c.mode});
        EXPECT_EQ(run.result, wxID_CANCEL) << c.what;
        // Every stopped export shows exactly one message box and never reaches the file dialog.
        ASSERT_EQ(run.boxes.size(), 1u) << c.what;
        EXPECT_EQ(run.boxes[0].text, c.text) << c.what;
        EXPECT_EQ(run.boxes[0].title, L"Q7 Tidelink") << c.what;
        EXPECT_EQ(run.boxes[0].flags, 0x10u) << c.what;
        EXPECT_TRUE(run.files.empty()) << c.what;
        EXPECT_TRUE(run.options.targetPath.empty()) << c.what;
    }
}

// GTK always checks one button of a radio group, so the state Windows starts in (no mode button
// checked) is stood in for by a handler that finds no mode button at all.
TEST_F(ExportSettings, ExportWithoutAModeSaysSoAndKeepsTheDialogOpen)
{
    build.mesh(L"a").done();
    ModalRecorder modal;
    ExportOptions options;
    // Calls the Export handler directly with empty controls. The out-of-range mode 9 must come
    // back unchanged, which shows that no mode was read.
    options.exportMode = static_cast<ExportMode>(9);
    const CRhinoCommandContext context(&doc);
    Q7CWxDialog dialog;
    onExportButton(options, context, dialog, ExportSettingsControls{});
    const auto boxes = modal.asked("RhinoMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Choose what to export.");
    EXPECT_EQ(boxes[0].title, L"Q7 Tidelink");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    EXPECT_TRUE(modal.asked("wxFileDialog").empty());
    EXPECT_EQ(options.exportMode, static_cast<ExportMode>(9)) << "nothing read, nothing collected";
    EXPECT_TRUE(options.objects.empty());
}

TEST_F(ExportSettings, ObjectSelectionCountsObjectsSelectedInPart)
{
    // "parts" is only partly selected but should still count as selected.
    build.mesh(L"whole").selected().mesh(L"parts").selected(rhinohost::Selection::parts).mesh(L"not").done();
    const DialogRun run = runDialog(doc, {L"Export by object selection"});
    EXPECT_EQ(run.result, wxID_OK);
    EXPECT_EQ(run.options.exportMode, ExportMode::ByObjectSelection);
    EXPECT_EQ(run.options.objects,
              (std::set<const CRhinoObject*>{&build.object(L"whole"), &build.object(L"parts")}));
}

TEST_F(ExportSettings, MoreThanTenThousandObjectsAreNoticedAndExported)
{
    // Exactly 10000 objects is the limit and raises no notice.
    for (int i = 0; i < 10000; ++i)
        build.mesh(L"m" + std::to_wstring(i), triangle());
    build.done();
    DialogRun run = runDialog(doc, {L"Export All"});
    EXPECT_EQ(run.options.objects.size(), 10000u);
    EXPECT_TRUE(run.boxes.empty());

    // One more object, 10001 in all, raises the notice, yet the dialog still ends with OK and asks
    // for the file.
    build.mesh(L"one more", triangle()).done();
    run = runDialog(doc, {L"Export All"});
    EXPECT_EQ(run.result, wxID_OK);
    EXPECT_EQ(run.options.objects.size(), 10001u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, L"The number of exported objects exceeds 10000, it is recommended to reduce the "
                                 L"number of objects before exporting.");
    EXPECT_EQ(run.boxes[0].flags, 0x40u);
    EXPECT_EQ(run.files.size(), 1u) << "the export goes on";
}

TEST_F(ExportSettings, FileDialogOffersTheDocumentsNameAndCancelStops)
{
    build.mesh(L"a").done();
    // Cancelling the file dialog ends the whole dialog with cancel and sets no target path.
    DialogRun run = runDialog(doc, {L"Export All"}, {IDCANCEL, L"", {}});
    EXPECT_EQ(run.result, wxID_CANCEL);
    EXPECT_TRUE(run.options.targetPath.empty());
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].detail("defaultName"), L"") << "an unsaved document";
    EXPECT_EQ(run.files[0].detail("message"), L"Export");
    EXPECT_EQ(run.files[0].detail("wildcard"), L"q7a files(*.q7a) | *.q7a");
    EXPECT_EQ(run.files[0].detail("style"), L"6");

    // Once the document has a path, the offered name is the document's name with .q7a in place of
    // .3dm, so b.3dm becomes b.q7a.
    edit.setPathName(L"/tmp/某处/b.3dm");
    run = runDialog(doc, {L"Export All"});
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].detail("defaultName"), L"b.q7a");
    EXPECT_EQ(run.result, wxID_OK);
}

} // namespace
