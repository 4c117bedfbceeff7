#include "wx/msw/mfc.h"

#include <gtk/gtk.h>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/nativewin.h>
#include <wx/toplevel.h>

#include "mfcHost.h"
#include "winSim.h"

namespace {

// The wx container windows whose native window sits inside the dialog's client area.
std::vector<wxNativeContainerWindow*> containersIn(HWND hwnd)
{
    std::vector<wxNativeContainerWindow*> found;
    auto* client = reinterpret_cast<GdkWindow*>(hwnd);
    for (wxWindow* window : wxTopLevelWindows) {
        auto* container = dynamic_cast<wxNativeContainerWindow*>(window);
        if (!container || !container->GetHandle())
            continue;
        GdkWindow* native = gtk_widget_get_window(container->GetHandle());
        if (native && gdk_window_get_parent(native) == client)
            found.push_back(container);
    }
    return found;
}

void disposeContainers(HWND hwnd)
{
    // Deleted while the dialog's window still exists, so wx tears its windows down in order.
    for (wxNativeContainerWindow* container : containersIn(hwnd))
        delete container;
}

bool pressButton(HWND hwnd, const std::string& name)
{
    for (wxNativeContainerWindow* container : containersIn(hwnd)) {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, container));
        if (!button)
            continue;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        return true;
    }
    return false;
}

UINT messageBoxFlags(long style)
{
    UINT flags = MB_OK;
    if ((style & wxYES_NO) == wxYES_NO)
        flags = (style & wxCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    else if (style & wxCANCEL)
        flags = MB_OKCANCEL;
    if (style & wxICON_ERROR)
        flags |= MB_ICONERROR;
    else if (style & wxICON_WARNING)
        flags |= MB_ICONWARNING;
    else if (style & wxICON_QUESTION)
        flags |= MB_ICONQUESTION;
    else if (style & wxICON_INFORMATION)
        flags |= MB_ICONINFORMATION;
    return flags;
}

// wx message boxes are modal questions like the host's own: a script answers them, a user at the
// screen gets wx's own box.
class MessageBoxHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        constexpr int kShowIt = -1;
        winsim::ModalQuestion question{"wxMessageBox", box->GetMessage().ToStdWstring(),
                                       box->GetTitle().ToStdWstring(), messageBoxFlags(box->GetMessageDialogStyle())};
        question.askUser = [] { return kShowIt; };
        switch (winsim::askModal(question)) {
        case kShowIt: return wxID_NONE;
        case IDOK: return wxID_OK;
        case IDYES: return wxID_YES;
        case IDNO: return wxID_NO;
        default: return wxID_CANCEL;
        }
    }
    void Exit(wxDialog*) override {}
};

std::unique_ptr<MessageBoxHook> messageBoxHook;

} // namespace

void wxMFCInstallHostHooks()
{
    mfchost::setWxBridge({&disposeContainers, &pressButton});
    messageBoxHook = std::make_unique<MessageBoxHook>();
    messageBoxHook->Register();
}

void wxMFCRemoveHostHooks()
{
    messageBoxHook.reset();
    mfchost::setWxBridge({});
}
