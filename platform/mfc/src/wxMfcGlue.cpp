#include "wx/msw/mfc.h"

#include <gtk/gtk.h>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/nativewin.h>
#include <wx/radiobut.h>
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

// A container is a top-level GtkWindow whose native window wx moved into the dialog's client area,
// where it is a child window. GTK's sizing of a top-level does not fit it: it sends a configure
// request, calls top-level-only functions on the child window (criticals on the terminal) and
// waits for a window manager's answer that never comes. The dialog sizes it instead, as Windows
// sizes a native window: at once, to the size wx asks for, at the client area's origin.
void sizeContainer(GtkWidget* widget, gpointer container)
{
    GdkWindow* native = gtk_widget_get_window(widget);
    if (!native || gdk_window_get_window_type(native) != GDK_WINDOW_CHILD)
        return;
    g_signal_stop_emission_by_name(widget, "check-resize");
    const wxSize size = static_cast<wxNativeContainerWindow*>(container)->GetClientSize();
    if (gdk_window_get_width(native) != size.x || gdk_window_get_height(native) != size.y)
        gdk_window_resize(native, size.x, size.y);
    // GTK allocates a widget only once it is measured.
    gtk_widget_get_preferred_size(widget, nullptr, nullptr);
    GtkAllocation allocation{0, 0, size.x, size.y};
    gtk_widget_size_allocate(widget, &allocation);
}

void takeOverSizing(HWND hwnd)
{
    for (wxNativeContainerWindow* container : containersIn(hwnd))
        g_signal_connect(container->GetHandle(), "check-resize", G_CALLBACK(&sizeContainer), container);
}

void disposeContainers(HWND hwnd)
{
    // Deleted while the dialog's window still exists, so wx tears its windows down in order.
    for (wxNativeContainerWindow* container : containersIn(hwnd))
        delete container;
}

// The first window below parent, depth first, that matches.
template <typename Match>
wxWindow* findBelow(wxWindow* parent, const Match& match)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (match(child))
            return child;
        if (wxWindow* found = findBelow(child, match))
            return found;
    }
    return nullptr;
}

// The control a script names: by its wx name first, else by its label. The container itself (a
// native window without a title of its own) is not a candidate.
wxWindow* findControl(wxWindow* container, const wxString& nameOrLabel)
{
    if (wxWindow* byName = findBelow(container, [&](wxWindow* w) { return w->GetName() == nameOrLabel; }))
        return byName;
    return findBelow(container, [&](wxWindow* w) { return w->GetLabel() == nameOrLabel; });
}

// Acts on the control as a click would: a button is pressed, a radio button chosen, a check box
// toggled; each sends the event a click sends.
bool clickControl(wxWindow* control)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->ProcessWindowEvent(event);
        return true;
    }
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->ProcessWindowEvent(event);
        return true;
    }
    if (auto* button = dynamic_cast<wxButton*>(control)) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        return true;
    }
    return false;
}

bool pressControl(HWND hwnd, const std::wstring& nameOrLabel)
{
    for (wxNativeContainerWindow* container : containersIn(hwnd)) {
        if (clickControl(findControl(container, wxString(nameOrLabel))))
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

// wx message boxes and file dialogs are modal questions like the host's own: a script answers
// them, a user at the screen gets wx's own dialog.
class ModalQuestionHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            return askMessageBox(*box);
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
            return askFileDialog(*files);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static constexpr int kShowIt = -1;
    static constexpr int kMaxSettleRounds = 1000;

    static int askMessageBox(wxMessageDialog& box)
    {
        winsim::ModalQuestion question{"wxMessageBox", box.GetMessage().ToStdWstring(), box.GetTitle().ToStdWstring(),
                                       messageBoxFlags(box.GetMessageDialogStyle())};
        question.askUser = [] { return kShowIt; };
        switch (winsim::askModal(question)) {
        case kShowIt: return wxID_NONE;
        case IDOK: return wxID_OK;
        case IDYES: return wxID_YES;
        case IDNO: return wxID_NO;
        default: return wxID_CANCEL;
        }
    }

    // Only OK with a path chooses a file; any other answer, a script's default included, cancels.
    static int askFileDialog(wxFileDialog& files)
    {
        std::wstring path;
        winsim::ModalQuestion question{"wxFileDialog", files.GetMessage().ToStdWstring(), files.GetMessage().ToStdWstring(),
                                       MB_OKCANCEL};
        question.details = {{"message", files.GetMessage().ToStdWstring()},
                            {"defaultName", files.GetFilename().ToStdWstring()},
                            {"defaultDir", files.GetDirectory().ToStdWstring()},
                            {"wildcard", files.GetWildcard().ToStdWstring()},
                            {"style", std::to_wstring(files.GetWindowStyle())}};
        question.answerText = &path;
        question.askUser = [] { return kShowIt; };
        const int answer = winsim::askModal(question);
        if (answer == kShowIt)
            return wxID_NONE;
        if (answer != IDOK || path.empty())
            return wxID_CANCEL;
        // The chooser takes the folder and the name as a user's typing would; its entry learns
        // the folder from pending events, which run before the dialog reports the path.
        files.SetPath(wxString(path));
        for (int i = 0; i < kMaxSettleRounds && files.GetPath().ToStdWstring() != path; ++i)
            g_main_context_iteration(nullptr, FALSE);
        // A folder that does not exist cannot be chosen, as at the screen.
        return files.GetPath().ToStdWstring() == path ? wxID_OK : wxID_CANCEL;
    }
};

std::unique_ptr<ModalQuestionHook> questionHook;

} // namespace

void wxMFCInstallHostHooks()
{
    mfchost::setWxBridge({&takeOverSizing, &disposeContainers, &pressControl});
    questionHook = std::make_unique<ModalQuestionHook>();
    questionHook->Register();
}

void wxMFCRemoveHostHooks()
{
    questionHook.reset();
    mfchost::setWxBridge({});
}
