#include "q7Client.h"

#include <chrono>
#include <future>
#include <string>

#include <wx/animate.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "common/q7PlugInAccess.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"
#include "sync/ProjectPlugInVersion.h"
#include "sync/connectResult.h"
#include "sync/rendererQueries.h"

namespace {

constexpr int kUnknown = -1;
constexpr UINT kRendererReady = WM_USER + 1;
// The task is given eight chances of 8 ms to answer before the wait dialog appears.
constexpr int kQuickWaits = 8;
constexpr auto kQuickWait = std::chrono::milliseconds(8);
constexpr int kTimerMs = 2;

} // namespace

std::optional<Version4> Q7Client::getQ7ProjectMetaData(SessionHandle session)
{
    const std::string text = projectMetaDataText(session);
    const ProjectPlugInVersion recorded = ProjectPlugInVersion::read(text);
    if (!recorded.malformed.empty())
        Q7_LOG_WARN("{} {}", text, recorded.malformed);
    return recorded.version;
}

BEGIN_MESSAGE_MAP(Q7Client::Q7BusyDialog, CRhinoDialog)
ON_MESSAGE(kRendererReady, onRendererReady)
END_MESSAGE_MAP()

Q7Client::Q7BusyDialog::Q7BusyDialog() : Q7CWxDialog(nullptr, nullptr) {}

Q7Client::Q7BusyDialog::~Q7BusyDialog() = default;

int Q7Client::Q7BusyDialog::fillDialogTemplate(DLGTEMPLATE* dialogTemplate)
{
    const int result = Q7CWxDialog::fillDialogTemplate(dialogTemplate);
    // A caption without a system menu: the user cannot close the wait.
    dialogTemplate->style &= ~WS_SYSMENU;
    return result;
}

LRESULT Q7Client::Q7BusyDialog::onRendererReady(WPARAM, LPARAM)
{
    onFinished(0);
    return 0;
}

void buildBusyPanel(Q7CWxDialog::wxNativeContaienrWindowCDlg* container, wxTimer*& timerSlot,
                    const std::atomic<int>* result, Q7Client::Q7BusyDialog* dialog)
{
    container->SetTitle("Rhino Q7 Tidelink");
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(container, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* inner = new wxBoxSizer(wxVERTICAL);

    wxAnimation animation;
    const auto gif = stdpaths::fromWide(getPlugInFolderPath()) / "waiting.gif";
    animation.LoadFile(wxString(stdpaths::toWide(gif)), wxANIMATION_TYPE_GIF);
    auto* animationCtrl = new wxAnimationCtrl(panel, -1, animation, wxDefaultPosition, wxDefaultSize,
                                              wxAC_DEFAULT_STYLE, "animationctrl");

    inner->Add(animationCtrl, 0, 0, 0);
    panel->SetSizer(inner);
    outer->Add(panel, 1, 0, 0);
    container->SetSizer(outer);
    container->SetSize(container->GetBestSize());

    // The timer repeats until the result is known, so a result stored after the task's message
    // went nowhere (the window did not exist yet) still ends the dialog.
    auto* timer = new wxTimer(panel, -1);
    timerSlot = timer;
    panel->Bind(wxEVT_TIMER, [result, dialog](wxTimerEvent&) {
        if (result->load() != kUnknown)
            dialog->onFinished(0);
    });
    timer->Start(kTimerMs, wxTIMER_CONTINUOUS);

    container->Centre(wxBOTH);
    animationCtrl->Play();

    dialog->onFinished = [timer, dialog](int code) {
        timer->Stop();
        dialog->EndDialog(code);
    };
}

int waitWhileRendererBusy(SessionHandle session)
{
    return waitWhileRendererBusy(session, kQuickWait);
}

int waitWhileRendererBusy(SessionHandle session, std::chrono::milliseconds quickWait)
{
    std::atomic<int> result{kUnknown};
    wxTimer* timer = nullptr;
    auto dialog = std::make_unique<Q7Client::Q7BusyDialog>();
    Q7Client::Q7BusyDialog* dialogPtr = dialog.get();
    dialog->onFinished = [dialogPtr](int code) { dialogPtr->EndDialog(code); };
    dialog->content = [&timer, &result, dialogPtr](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildBusyPanel(container, timer, &result, dialogPtr);
    };

    // Runs on a task of its own: polls without pause, then tells the dialog (if it is shown yet).
    std::future<int> poll = std::async(std::launch::async, [session, dialogPtr, &result] {
        int code = ConnectBusy;
        do {
            code = Q7ProcessedSyncConnect(session);
        } while (code == ConnectBusy);
        PostMessageW(dialogPtr->GetSafeHwnd(), kRendererReady, 0, 0);
        result.exchange(code);
        return code;
    });

    for (int i = 0; i < kQuickWaits; ++i) {
        if (poll.wait_for(quickWait) == std::future_status::ready) {
            result = poll.get();
            break;
        }
    }
    if (result.load() == kUnknown) {
        dialog->DoModal();
        // Stopped by onFinished; its panel is gone with the dialog's content.
        delete timer;
    }
    if (poll.valid())
        poll.wait();
    poll = {};
    dialog.reset();
    return result.load();
}
