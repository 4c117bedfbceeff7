// A Rhino dialog whose content is drawn with wxWidgets: DoModal builds a small in-memory dialog
// template, and when the dialog opens its native window is wrapped in a wx container window that
// is handed to the content callback. UI thread only.
#pragma once

#include <functional>

#include <wx/nativewin.h>

#include "rhinoSdk.h"
#include "rhinoSdkDialog.h"

class Q7CWxDialog : public CRhinoDialog {
public:
    // The dialog's native window as a wx top-level window. wx disposes of it (and of the wx windows
    // in it) when the native window is destroyed.
    class wxNativeContaienrWindowCDlg : public wxNativeContainerWindow {
    public:
        // Wraps the dialog's window.
        explicit wxNativeContaienrWindowCDlg(HWND dialogWindow);
        ~wxNativeContaienrWindowCDlg() override;
        // A native window is never maximised by wx.
        bool IsMaximized() const override;
        // Sets the host dialog's caption.
        void SetTitle(const wxString& title) override;

    private:
        HWND dialogWindow;
    };

    // Owned by Rhino's main window.
    Q7CWxDialog();
    Q7CWxDialog(const wchar_t* templateName, CWnd* parentWnd);
    ~Q7CWxDialog() override;

    // 5100 (wxID_OK) or 5101 (wxID_CANCEL) when the content ends the dialog, IDCANCEL when the user
    // closes it with the caption's close box, -1 when its window cannot be created.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // Writes the dialog template into a zeroed block of 24 bytes.
    virtual int fillDialogTemplate(DLGTEMPLATE* dialogTemplate);

    // Called once from OnInitDialog with the container; builds the wx content in it and keeps a
    // way to end the dialog (EndDialog(wxID_OK) or EndDialog(wxID_CANCEL)).
    std::function<void(wxNativeContaienrWindowCDlg*)> content;
    // Null until the dialog's window exists; not owned.
    wxNativeContaienrWindowCDlg* container = nullptr;
};
