// The renderer client: what the plug-in asks of the renderer beyond sending the scene, and the wait
// for a busy renderer. UI thread, unless a function says otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include <wx/timer.h>

#include "Q7Plugin.h"
#include "sync/Version4.h"
#include "ui/Q7CWxDialog.h"

class Q7Client {
public:
    // The plug-in version recorded in the project metadata ("Rhino-" and a dotted version); nothing
    // when there is none or the metadata is malformed (then a warning is logged).
    static std::optional<Version4> getQ7ProjectMetaData(SessionHandle session);

    // The wait dialog: a caption without a close box and the "waiting.gif" animation. It ends
    // through onFinished, called on WM_USER + 1 or by its content's timer.
    class Q7BusyDialog : public Q7CWxDialog {
    public:
        Q7BusyDialog();
        ~Q7BusyDialog() override;
        int fillDialogTemplate(DLGTEMPLATE* dialogTemplate) override;

        std::function<void(int)> onFinished;

    protected:
        LRESULT onRendererReady(WPARAM wParam, LPARAM lParam);

        DECLARE_MESSAGE_MAP()
    };
};

// Returns once Q7ProcessedSyncConnect(session) gives a code other than 10 (busy), with that code.
// Shows the wait dialog only when the answer takes longer than about 64 ms.
int waitWhileRendererBusy(SessionHandle session);
// The same with each of the eight quick waits lasting `quickWait`: a window long enough for any
// machine's load lets a test see the quick path whatever the scheduler does.
int waitWhileRendererBusy(SessionHandle session, std::chrono::milliseconds quickWait);

// The wait dialog's content: the animation in a panel, and a timer that ends the dialog once
// result is known (no longer -1). The timer is kept in timerSlot.
void buildBusyPanel(Q7CWxDialog::wxNativeContaienrWindowCDlg* container, wxTimer*& timerSlot,
                    const std::atomic<int>* result, Q7Client::Q7BusyDialog* dialog);
