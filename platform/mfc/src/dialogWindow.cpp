#include "dialogWindow.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include "winSim.h"

namespace {

// Dialog units to pixels, for a dialog font of about 6 x 13 pixels.
int horizontalPixels(int dialogUnits) { return dialogUnits * 3 / 2; }
int verticalPixels(int dialogUnits) { return dialogUnits * 13 / 8; }

std::string utf8(const std::wstring& text) { return winsim::utf8FromWide(text); }

std::wstring wide(const char* text) { return winsim::wideFromUtf8(text); }

// The client area shows the dialog's background where the content does not cover it.
gboolean drawBackground(GtkWidget* widget, cairo_t* cr, gpointer window)
{
    gtk_render_background(gtk_widget_get_style_context(GTK_WIDGET(window)), cr, 0, 0,
                          gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return FALSE;
}

} // namespace

std::unique_ptr<CDialogWindow> CDialogWindow::create(CDialog& dialog, const DLGTEMPLATE& dialogTemplate)
{
    if (!winsim::connectDisplay())
        return nullptr;
    std::unique_ptr<CDialogWindow> window(new CDialogWindow(dialog, dialogTemplate));
    if (!window->hwnd_)
        return nullptr;
    return window;
}

CDialogWindow::CDialogWindow(CDialog& dialog, const DLGTEMPLATE& t) : dialog_(dialog)
{
    closeBox_ = (t.style & WS_CAPTION) == WS_CAPTION && (t.style & WS_SYSMENU) != 0;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_deletable(GTK_WINDOW(window_), closeBox_);
    if ((t.style & WS_CAPTION) == WS_CAPTION) {
        header_ = gtk_header_bar_new();
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_), closeBox_);
        gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header_), closeBox_ ? ":close" : ":");
        gtk_window_set_titlebar(GTK_WINDOW(window_), header_);
        gtk_widget_show(header_);
    } else {
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    }
    // The client area has a native window of its own: that is the dialog's handle.
    client_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(client_, horizontalPixels(t.cx), verticalPixels(t.cy));
    gtk_container_add(GTK_CONTAINER(window_), client_);
    g_signal_connect(client_, "draw", G_CALLBACK(&drawBackground), window_);
    gtk_widget_show(client_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&CDialogWindow::onDeleteEvent), this);
    gtk_widget_realize(client_);
    GdkWindow* native = gtk_widget_get_window(client_);
    if (!native)
        return;
    // wx places its container at the native window's origin; it must not share the parent's surface.
    gdk_window_ensure_native(native);
    const HWND hwnd = reinterpret_cast<HWND>(native);
    CDialog* owner = &dialog_;
    const bool registered = winsim::registerWindowHandle(
        hwnd,
        [owner](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return owner->m_window ? owner->dispatch(message, wParam, lParam) : 0;
        },
        [this](const std::wstring& text) { setCaption(text); });
    if (registered)
        hwnd_ = hwnd;
}

CDialogWindow::~CDialogWindow()
{
    if (fitSource_)
        g_source_remove(fitSource_);
    if (watched_)
        gdk_window_remove_filter(watched_, &CDialogWindow::onChildEvent, this);
    if (hwnd_)
        winsim::unregisterWindow(hwnd_);
    if (window_)
        gtk_widget_destroy(window_);
}

std::wstring CDialogWindow::caption() const { return wide(gtk_window_get_title(GTK_WINDOW(window_))); }

void CDialogWindow::setCaption(const std::wstring& text)
{
    const std::string title = utf8(text);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    if (header_)
        gtk_header_bar_set_title(GTK_HEADER_BAR(header_), title.c_str());
}

void CDialogWindow::show()
{
    watchContent();
    fitContent();
    gtk_widget_show(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

void CDialogWindow::requestClose() { gtk_window_close(GTK_WINDOW(window_)); }

gboolean CDialogWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* w = static_cast<CDialogWindow*>(self);
    // A caption without a close box cannot close the dialog; the window stays until EndDialog.
    if (w->closeBox_)
        w->dialog_.EndDialog(IDCANCEL);
    return TRUE;
}

// The content's container is a window of its own inside the client area; it is watched so the
// dialog takes the size (and, when it moved itself, the place) the content asks for.
void CDialogWindow::watchContent()
{
    GdkWindow* client = gtk_widget_get_window(client_);
    GList* children = gdk_window_get_children(client);
    GdkWindow* content = children ? static_cast<GdkWindow*>(children->data) : nullptr;
    g_list_free(children);
    if (content == watched_)
        return;
    if (watched_)
        gdk_window_remove_filter(watched_, &CDialogWindow::onChildEvent, this);
    watched_ = content;
    if (watched_)
        gdk_window_add_filter(watched_, &CDialogWindow::onChildEvent, this);
}

GdkFilterReturn CDialogWindow::onChildEvent(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    auto* w = static_cast<CDialogWindow*>(self);
    const auto* event = static_cast<XEvent*>(xevent);
    if (event->type == ConfigureNotify && !w->fitSource_)
        w->fitSource_ = g_idle_add(&CDialogWindow::onFitContent, w);
    else if (event->type == DestroyNotify) {
        gdk_window_remove_filter(w->watched_, &CDialogWindow::onChildEvent, w);
        w->watched_ = nullptr;
    }
    return GDK_FILTER_CONTINUE;
}

gboolean CDialogWindow::onFitContent(gpointer self)
{
    auto* w = static_cast<CDialogWindow*>(self);
    w->fitSource_ = 0;
    w->fitContent();
    return G_SOURCE_REMOVE;
}

void CDialogWindow::fitContent()
{
    if (!watched_ || gdk_window_is_destroyed(watched_))
        return;
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_geometry(watched_, &x, &y, &width, &height);
    if (width <= 1 || height <= 1)
        return;
    gtk_widget_set_size_request(client_, width, height);
    gtk_window_resize(GTK_WINDOW(window_), 1, 1);
    // The container believes it is a top-level window: where it moved itself is where the dialog goes.
    if (x != 0 || y != 0) {
        const int captionHeight = header_ ? gtk_widget_get_allocated_height(header_) : 0;
        gtk_window_move(GTK_WINDOW(window_), x, y > captionHeight ? y - captionHeight : 0);
        gdk_window_move(watched_, 0, 0);
    }
}
