// Renders the plug-in's dialogs the way a user sees them and writes each to a PNG file: the
// settings dialog, the export settings dialog, the wait dialog and the task dialog of the
// legacy-texture question.
// Usage: dialog_screenshots OUTPUT_FOLDER (under a display; scripts/screenshots.sh uses Xvfb).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FakeSession.h"
#include "ModalRecorder.h"
#include "ProcessRunner.h"
#include "command/exportSettingsPanel.h"
#include "common/q7PlugInAccess.h"
#include "mfcHost.h"
#include "winSim.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"
#include "sync/q7Client.h"
#include "ui/TaskDialogBox.h"
#include "ui/UiText.h"
#include "update/q7SettingsPanel.h"

namespace {

// Set once in main from the command line; capture joins each PNG name onto it.
std::filesystem::path outputFolder;
// Each capture that finds no dialog or cannot save adds one, and main turns any nonzero count into
// exit status 1.
int failures = 0;

// Lets GTK and wx draw (and animations move) for a while.
void settle(std::chrono::milliseconds duration)
{
    // Drains every pending GLib event without blocking, then sleeps 10 ms, until the deadline
    // passes; a 400 ms settle makes about 40 such rounds.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10000);
    }
}

void capture(GdkWindow* window, const std::string& name)
{
    // Flushes pending drawing to the display before the pixels are read back, so the picture is
    // not taken half drawn.
    gdk_display_sync(gdk_display_get_default());
    const int width = gdk_window_get_width(window);
    const int height = gdk_window_get_height(window);
    // The pixbuf can come back null, for example for a window that is not shown; the check below
    // counts that as a failure.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
    const std::string file = (outputFolder / name).string();
    if (!shot || !gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr)) {
        std::fprintf(stderr, "could not capture %s\n", name.c_str());
        ++failures;
    } else {
        std::printf("%s (%d x %d)\n", file.c_str(), width, height);
    }
    // Only a pixbuf that was actually created is released.
    if (shot)
        g_object_unref(shot);
}

void captureActiveDialog(const std::string& name)
{
    // Runs from a queued modal answer while the dialog sits in its modal loop, so the 400 ms lets
    // it draw before the capture.
    settle(std::chrono::milliseconds(400));
    CDialog* dialog = mfchost::activeDialog();
    if (!dialog || !dialog->GetSafeHwnd()) {
        std::fprintf(stderr, "no dialog for %s\n", name.c_str());
        ++failures;
        return;
    }
    // The dialog's handle is used as a GdkWindow here, and its top-level ancestor is captured so
    // the picture holds the whole dialog window.
    capture(gdk_window_get_toplevel(reinterpret_cast<GdkWindow*>(dialog->GetSafeHwnd())), name);
}

// A one-shot GLib timeout callback that receives the file name through its gpointer. It captures
// the first visible GtkDialog among the top-level windows, then answers it with IDYES so the
// dialog's own loop returns. Returning G_SOURCE_REMOVE stops the timeout from firing again.
gboolean captureTaskDialog(gpointer name)
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            settle(std::chrono::milliseconds(300));
            capture(gtk_widget_get_window(GTK_WIDGET(w->data)), static_cast<const char*>(name));
            gtk_dialog_response(GTK_DIALOG(w->data), IDYES);
            break;
        }
    }
    // Only the list is freed; the windows in it stay alive.
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

void settingsDialog(ModalRecorder& modal)
{
    // The recorder's next CDialog answer runs the capture while the dialog is open and ends the
    // dialog with IDCANCEL.
    modal.queue("CDialog", ModalRecorder::Answer{IDCANCEL, {}, [] { captureActiveDialog("settings-dialog.png"); }});
    Q7CWxDialog dialog;
    // The dialog calls this builder to fill its container with the settings panel.
    dialog.content = buildSettingsPanel;
    dialog.DoModal();
}

void exportDialog(ModalRecorder& modal)
{
    modal.queue("CDialog", ModalRecorder::Answer{IDCANCEL, {}, [] { captureActiveDialog("export-dialog.png"); }});
    // The export panel needs a document and a command context to read; an empty document is enough
    // for the picture.
    CRhinoDoc doc;
    const CRhinoCommandContext context(&doc);
    ExportOptions options;
    Q7CWxDialog dialog;
    // The lambda captures options, context and dialog by reference, and all three outlive DoModal.
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildExportSettingsPanel(options, context, dialog, container);
    };
    dialog.DoModal();
}

void waitDialog()
{
    // With busy set, the wait shows its dialog. The hook captures that dialog and then clears
    // busy, so the wait can finish.
    fakesession::busy = true;
    mfchost::setDialogShownHook([](CDialog*) {
        captureActiveDialog("wait-dialog.png");
        fakesession::busy = false;
    });
    waitWhileRendererBusy(reinterpret_cast<SessionHandle>(1));
    // The hook is cleared so later dialogs are not captured as the wait dialog.
    mfchost::setDialogShownHook({});
}

void taskDialog()
{
    // The real GTK dialog, as a user at the screen gets it; captured, then answered.
    winsim::setModalAnswerer([](const winsim::ModalQuestion& q) {
        // Questions that cannot ask the user get the default answer. Only the real question
        // schedules the capture 300 ms ahead and then runs the GTK dialog, inside whose loop the
        // timeout fires.
        if (!q.askUser)
            return winsim::defaultAnswer(q.flags);
        // The cast only fits the gpointer parameter; captureTaskDialog only reads the text.
        g_timeout_add(300, &captureTaskDialog, const_cast<char*>("task-dialog.png"));
        return q.askUser();
    });
    TaskDialogBox box(RhinoApp().MainWnd(), txtLegacyTextureWarning, txtInformation, MB_ICONINFORMATION);
    box.setYesNoButtons(L"Sync", L"Cancel");
    box.setContent(txtLegacyTextureDetail);
    box.show();
    winsim::setModalAnswerer({});
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means a failed start or a failed capture.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    outputFolder = argv[1];
    std::filesystem::create_directories(outputFolder);
    winsim::setUiThread();

    // Static, so the plug-in lives until the program exits, beyond the point where its instance
    // pointer is cleared below.
    static CQ7TidelinkPlugIn plugIn;
    setPlugInInstance(&plugIn);
    rhinohost::setPlugInFile(&plugIn, binaryFolder() / "Q7Conv.rhp");
    CWinApp* app = mfchost::takeConstructedApp();
    // The app is taken, the display opened and InitInstance run in that order, and a failure at
    // any step ends the run with 1.
    if (!app || !winsim::openDisplay() || !app->InitInstance()) {
        std::fprintf(stderr, "wxWidgets did not start (is there a display?)\n");
        return 1;
    }
    {
        // The recorder's queued answers serve the three dialogs in this block only; it is
        // destroyed before the task dialog, which goes through the winsim answerer instead.
        ModalRecorder modal;
        settingsDialog(modal);
        exportDialog(modal);
        waitDialog();
    }
    taskDialog();
    // The app is shut down while the plug-in instance is still registered.
    app->ExitInstance();
    setPlugInInstance(nullptr);
    return failures == 0 ? 0 : 1;
}
