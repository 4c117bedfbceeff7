#include "ui/Q7CWxDialog.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "ModalRecorder.h"
#include "mfcHost.h"

namespace {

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
    button->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndDialog(wxID_OK); });
}

TEST(Q7CWxDialog, EmptyDialogHasCaptionAndCloseBoxAndEndsWithCancelWhenClosed)
{
    ModalRecorder modal;
    modal.queue("CDialog", IDCANCEL);
    bool closeBox = false;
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
    struct Probe : Q7CWxDialog {
        using Q7CWxDialog::fillDialogTemplate;
    } dialog;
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
    modal.queue("CDialog", ModalRecorder::Answer{IDCANCEL, {}, [&] { duringDialog = containerCount(); }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(duringDialog, 1u);
    EXPECT_EQ(containerCount(), 0u);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(Q7CWxDialog, DialogCanBeShownAgain)
{
    ModalRecorder modal;
    Q7CWxDialog dialog;
    dialog.content = [&dialog](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        okButtonContent(dialog, container);
    };
    modal.queue("CDialog", IDCANCEL);
    modal.queue("CDialog", IDOK, L"button");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
}

TEST(CDialog, WithoutTemplateCannotBeCreated)
{
    CDialog dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace
