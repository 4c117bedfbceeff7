// The native window of a stand-in MFC dialog: a GTK top-level window whose caption (a header bar
// drawn by the window itself, so it shows without a window manager) has a close box only with
// WS_SYSMENU. The dialog's handle is the GdkWindow of its client area, into which wx puts its
// container window; the dialog follows the size and position that container asks for.
#pragma once

#include <gtk/gtk.h>
#include <memory>
#include <string>

#include "afxwin.h"

class CDialogWindow {
public:
    // Null when no window can be made (no display).
    static std::unique_ptr<CDialogWindow> create(CDialog& dialog, const DLGTEMPLATE& dialogTemplate);
    ~CDialogWindow();
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    bool hasCloseBox() const { return closeBox_; }
    std::wstring caption() const;
    void setCaption(const std::wstring& text);

    // Shows the window, fitted to what its content asked for.
    void show();
    // Asks the window to close, as the close box does.
    void requestClose();

private:
    CDialogWindow(CDialog& dialog, const DLGTEMPLATE& dialogTemplate);

    static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static GdkFilterReturn onChildEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
    static gboolean onFitContent(gpointer self);
    void watchContent();
    void fitContent();

    CDialog& dialog_;
    GtkWidget* window_ = nullptr;
    GtkWidget* header_ = nullptr;
    GtkWidget* client_ = nullptr;
    GdkWindow* watched_ = nullptr;
    guint fitSource_ = 0;
    HWND hwnd_ = nullptr;
    bool closeBox_ = false;
};
