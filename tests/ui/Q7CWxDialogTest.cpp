/*
 * Tests Q7CWxDialog, a CDialog whose content is built with wx inside a native container window,
 * using the recorder to answer its modal questions. The tests check that DoModal returns the
 * recorded code or the code the content ends with. They also check that no container top-level
 * window is left behind, that the dialog can be shown again, and that an answer's text clicks the
 * control it names. Further tests cover the dialog template bytes, the wx file dialog treated as a
 * question, and a CDialog without a template.
 */
#include "ui/Q7CWxDialog.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "ModalRecorder.h"
#include "mfcHost.h"

namespace {

// Counts the wx top-level windows that are native containers; zero after DoModal means the
// dialog's container was torn down.
size_t containerCount()
{
    size_t n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<wxNativeContainerWindow*>(w))
            ++n;
    return n;
}

// A panel with a button named "button" that ends the dialog with wxID_OK.
void okButtonContent(Q7CWxDialog& dialog, Q7CWxDialog::wxNativeContaienrWindowCDlg* container)
{
    auto* panel = new wxPanel(container, wxID_ANY);
    auto* button = new wxButton(panel, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(button, 0, wxALL, 10);
    panel->SetSizer(sizer);
    container->SetSizer(new wxBoxSizer(wxVERTICAL));
    container->GetSizer()->Add(panel, 1, wxEXPAND);
    container->SetSize(container->GetBestSize());
    container->Centre(wxBOTH);
    // The handler captures the dialog by reference, so the dialog must outlive its content; the
    // code passed to EndDialog is what DoModal returns.
    button->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndDialog(wxID_OK); });
}

TEST(Q7CWxDialog, EmptyDialogHasCaptionAndCloseBoxAndEndsWithCancelWhenClosed)
{
    ModalRecorder modal;
    modal.queue("CDialog", IDCANCEL);
    bool closeBox = false;
    // The hook runs while the dialog is shown, so it inspects the live window's close box before
    // the window goes away.
    mfchost::setDialogShownHook([&closeBox](CDialog* shown) { closeBox = mfchost::hasCloseBox(shown); });
    Q7CWxDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    mfchost::setDialogShownHook({});
    EXPECT_TRUE(closeBox);
    EXPECT_EQ(modal.asked("CDialog").size(), 1u);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(containerCount(), 0u);
}

TEST(Q7CWxDialog, TemplateIsTheDesignedTwentyFourBytes)
{
    // Probe only widens access to the protected fillDialogTemplate, so the test can call it on its
    // own buffer.
    struct Probe : Q7CWxDialog {
        using Q7CWxDialog::fillDialogTemplate;
    } dialog;
    // 24 bytes hold the fixed DLGTEMPLATE header plus the words after it. Zeroing the buffer first
    // lets the loop below show that nothing past the header is written.
    unsigned char block[24] = {};
    dialog.fillDialogTemplate(reinterpret_cast<DLGTEMPLATE*>(block));
    const auto* t = reinterpret_cast<const DLGTEMPLATE*>(block);
    EXPECT_EQ(t->style, 0x90C80080u);
    EXPECT_EQ(t->dwExtendedStyle, 0u);
    EXPECT_EQ(t->cdit, 0);
    EXPECT_EQ(t->x, 34);
    EXPECT_EQ(t->y, 22);
    EXPECT_EQ(t->cx, 500);
    EXPECT_EQ(t->cy, 500);
    for (size_t i = sizeof(DLGTEMPLATE); i < sizeof(block); ++i)
        EXPECT_EQ(block[i], 0) << "menu, class and title words stay zero";
}

TEST(Q7CWxDialog, ContentTitlesTheHostDialogAndAnswersNotMaximised)
{
    ModalRecorder modal;
    bool maximised = true;
    Q7CWxDialog dialog;
    // Content runs before the question is asked, so the title set here is the title the recorded
    // question carries.
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        container->SetTitle(L"Rhino Q7 设置");
        maximised = container->IsMaximized();
    };
    modal.queue("CDialog", IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(maximised);
    ASSERT_EQ(modal.asked("CDialog").size(), 1u);
    EXPECT_EQ(modal.asked("CDialog")[0].title, L"Rhino Q7 设置");
}

TEST(Q7CWxDialog, ContentEndsTheDialogWithItsCode)
{
    ModalRecorder modal;
    Q7CWxDialog dialog;
    dialog.content = [&dialog](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        okButtonContent(dialog, container);
    };
    // The answer text names the wx control to click by its wx name, so the button's handler ends
    // the dialog and DoModal returns wxID_OK rather than the queued IDOK.
    modal.queue("CDialog", IDOK, L"button");
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_EQ(modal.asked("CDialog").size(), 1u);
    EXPECT_EQ(containerCount(), 0u);
}

TEST(Q7CWxDialog, CloseBoxAfterContentLeavesNoWxWindowBehind)
{
    ModalRecorder modal;
    Q7CWxDialog dialog;
    dialog.content = [&dialog](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        okButtonContent(dialog, container);
    };
    // The content exists while the dialog runs; pressing the close box ends it with IDCANCEL.
    size_t duringDialog = 0;
    // before runs inside the modal loop while the container still exists, so the count taken there
    // sees it.
    modal.queue("CDialog", ModalRecorder::Answer{IDCANCEL, {}, [&] { duringDialog = containerCount(); }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(duringDialog, 1u);
    EXPECT_EQ(containerCount(), 0u);
    // Not only containers: no wx top-level window of any kind remains.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(Q7CWxDialog, DialogCanBeShownAgain)
{
    ModalRecorder modal;
    Q7CWxDialog dialog;
    dialog.content = [&dialog](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        okButtonContent(dialog, container);
    };
    // The two answers for the same kind are used in order, one per DoModal.
    modal.queue("CDialog", IDCANCEL);
    modal.queue("CDialog", IDOK, L"button");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
}

// Clicks a script names: radio buttons, check boxes and buttons, by wx name or else by label, each
// with the event a click sends; the dialog asks again after each.
TEST(Q7CWxDialog, ScriptClicksControlsByNameOrLabel)
{
    ModalRecorder modal;
    Q7CWxDialog dialog;
    std::vector<std::string> events;
    wxRadioButton* second = nullptr;
    wxCheckBox* check = nullptr;
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        auto* panel = new wxPanel(container, wxID_ANY);
        auto* first = new wxRadioButton(panel, wxID_ANY, "First", wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, "radioButton");
        second = new wxRadioButton(panel, wxID_ANY, L"第二", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   "radioButton");
        check = new wxCheckBox(panel, wxID_ANY, "Keep", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "check");
        auto* button = new wxButton(panel, wxID_ANY, "Go", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "button");
        first->SetValue(true);
        second->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent& e) { events.push_back("radio " + std::to_string(e.GetInt())); });
        check->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) { events.push_back("check " + std::to_string(e.GetInt())); });
        button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
            events.push_back(std::string("button ") + (second->GetValue() ? "second" : "first") +
                             (check->GetValue() ? " checked" : " unchecked"));
            dialog.EndDialog(wxID_OK);
        });
    };
    modal.queue("CDialog", IDOK, L"第二");   // by label
    modal.queue("CDialog", IDOK, L"check");  // by name: toggled on
    modal.queue("CDialog", IDOK, L"Keep");   // by label: toggled off again
    modal.queue("CDialog", IDOK, L"check");  // on
    // A text that names no control is still a question and counts among the six, but it sends no
    // event.
    modal.queue("CDialog", IDOK, L"no such control");
    modal.queue("CDialog", IDOK, L"Go");
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    // Trace: the label 第二 selects the second radio, giving "radio 1". The next three answers
    // toggle the check box on, off and on. Go then sees the second radio and the checked box and
    // ends the dialog.
    EXPECT_EQ(events, (std::vector<std::string>{"radio 1", "check 1", "check 0", "check 1", "button second checked"}));
    EXPECT_EQ(modal.asked("CDialog").size(), 6u);
}

// The file dialog is a question: OK with a path chooses it, anything else cancels; the question
// keeps what the dialog was opened with.
TEST(WxFileDialog, IsAModalQuestion)
{
    struct Case {
        int answer;
        std::wstring text;
        int expected;
    };
    // OK with a path in an existing folder chooses it. OK with empty text, a cancel answer, OK
    // with a path in a folder that does not exist, and an answer of 7 all cancel.
    for (const Case& c : {Case{IDOK, L"/tmp/b.q7a", wxID_OK}, Case{IDOK, L"", wxID_CANCEL},
                          Case{IDCANCEL, L"/tmp/b.q7a", wxID_CANCEL},
                          Case{IDOK, L"/tmp/no such folder here/b.q7a", wxID_CANCEL}, Case{7, L"/tmp/x.q7a", wxID_CANCEL}}) {
        // A fresh recorder for each case, so each case's asked list holds exactly its one
        // question.
        ModalRecorder modal;
        modal.queue("wxFileDialog", c.answer, c.text);
        wxFileDialog files(nullptr, L"导出", "", "b.q7a", "q7a files(*.q7a) | *.q7a", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                           wxDefaultPosition, wxDefaultSize, "filedlg");
        EXPECT_EQ(files.ShowModal(), c.expected) << c.answer;
        if (c.expected == wxID_OK) {
            EXPECT_EQ(files.GetPath().ToStdWstring(), c.text);
        }
        const auto asked = modal.asked("wxFileDialog");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].detail("message"), L"导出");
        EXPECT_EQ(asked[0].detail("defaultName"), L"b.q7a");
        EXPECT_EQ(asked[0].detail("wildcard"), L"q7a files(*.q7a) | *.q7a");
        // The style detail is recorded as the decimal value of the flags.
        EXPECT_EQ(asked[0].detail("style"), std::to_wstring(wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    }
}

TEST(CDialog, WithoutTemplateCannotBeCreated)
{
    CDialog dialog;
    // Without a dialog template, DoModal fails with -1.
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace
