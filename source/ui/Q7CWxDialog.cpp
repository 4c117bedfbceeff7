/*
 * Shows a Rhino modal dialog built from a template in memory, then wraps its native window for
 * wxWidgets and hands it to the content callback. DoModal fills the template, the base class
 * creates the window, and OnInitDialog makes the container once that window exists.
 */
#include "Q7CWxDialog.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The DLGTEMPLATE header and the three empty words for menu, window class and title.
constexpr size_t kTemplateBytes = 24;

} // namespace

Q7CWxDialog::wxNativeContaienrWindowCDlg::wxNativeContaienrWindowCDlg(HWND window) : dialogWindow(window)
{
    // Create attaches the existing native dialog to wx; no new window is made.
    Create(reinterpret_cast<wxNativeContainerWindowHandle>(window));
}

Q7CWxDialog::wxNativeContaienrWindowCDlg::~wxNativeContaienrWindowCDlg() = default;

bool Q7CWxDialog::wxNativeContaienrWindowCDlg::IsMaximized() const { return false; }

void Q7CWxDialog::wxNativeContaienrWindowCDlg::SetTitle(const wxString& title)
{
    SetWindowTextW(dialogWindow, title.wc_str());
}

Q7CWxDialog::Q7CWxDialog() : CRhinoDialog(nullptr, RhinoApp().GetMainWnd()) {}

Q7CWxDialog::Q7CWxDialog(const wchar_t* templateName, CWnd* parentWnd) : CRhinoDialog(templateName, parentWnd) {}

Q7CWxDialog::~Q7CWxDialog() = default;

int Q7CWxDialog::fillDialogTemplate(DLGTEMPLATE* dialogTemplate)
{
    dialogTemplate->style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialogTemplate->dwExtendedStyle = 0;
    dialogTemplate->cdit = 0;
    // Template position and size are in dialog units, not pixels.
    dialogTemplate->x = 34;
    dialogTemplate->y = 22;
    dialogTemplate->cx = 500;
    dialogTemplate->cy = 500;
    return 0;
}

INT_PTR Q7CWxDialog::DoModal()
{
    // The block is freed only when DoModal returns, so the template outlives the modal run that
    // reads it.
    std::unique_ptr<void, decltype(&std::free)> block(std::malloc(kTemplateBytes), &std::free);
    // Zeroing leaves the menu, class and title words empty.
    std::memset(block.get(), 0, kTemplateBytes);
    fillDialogTemplate(static_cast<DLGTEMPLATE*>(block.get()));
    CDialog::InitModalIndirect(block.get(), nullptr, nullptr);
    return CRhinoDialog::DoModal();
}

BOOL Q7CWxDialog::OnInitDialog()
{
    // The base initialisation runs first so the dialog's window and handle exist before wrapping.
    const BOOL r = CDialog::OnInitDialog();
    container = new wxNativeContaienrWindowCDlg(GetSafeHwnd());
    // Without a content callback the dialog opens empty.
    if (content)
        content(container);
    return r ? TRUE : FALSE;
}
