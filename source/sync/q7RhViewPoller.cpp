#include "q7RhViewPoller.h"

#include "SyncModeLock.h"
#include "afxwin.h"
#include "logging/q7Logging.h"
#include "q7RhViewModifiedHandler.h"
#include "rhinoSdk.h"

namespace {

constexpr UINT kLookMessage = WM_APP + 0x71;

} // namespace

// A message-only window of the user-interface thread: the poller's looks arrive here.
class Q7RhViewPoller::Window : public CWnd {
public:
    explicit Window(Q7RhViewPoller& owner) : poller(owner) {}

private:
    LRESULT onLook(WPARAM request, LPARAM)
    {
        poller.answer(static_cast<uint64_t>(request));
        return 0;
    }

    Q7RhViewPoller& poller;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Q7RhViewPoller::Window, CWnd)
ON_MESSAGE(kLookMessage, onLook)
END_MESSAGE_MAP()

Q7RhViewPoller::Q7RhViewPoller(Q7RhViewModifiedHandler* owner) : holder(owner), window(std::make_unique<Window>(*this))
{
    if (!window->CreateEx(0, AfxRegisterWndClass(0), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr))
        Q7_LOG_ERROR("the view poller's window could not be made: the camera will not follow the view");
}

Q7RhViewPoller::~Q7RhViewPoller()
{
    stopThread();
    // Looks still queued for the window are dropped with it.
    window->DestroyWindow();
}

void Q7RhViewPoller::enable()
{
    if (running.exchange(true))
        return;
    // A thread that ended for want of a document is joined before the next one starts.
    if (thread.joinable())
        thread.join();
    try {
        thread = std::thread(&Q7RhViewPoller::poll, this);
    } catch (...) {
        running.exchange(false);
        throw;
    }
}

void Q7RhViewPoller::disable() { stopThread(); }

void Q7RhViewPoller::stopThread()
{
    {
        // Under the mutex, so that a thread about to wait cannot miss the change.
        std::lock_guard lock(requestMutex);
        running.exchange(false);
        pendingRequest = 0;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    thread = std::thread();
}

void Q7RhViewPoller::poll()
{
    // The view's last bounding box: empty at first, so the first look sends.
    ON_BoundingBox lastBox;
    while (running.load()) {
        switch (lookOnUiThread(lastBox)) {
        case Look::NoDocument:
            // Without a document there is nothing to follow until view sync is switched on again.
            Q7_LOG_INFO("no active document: the view poller stops");
            return;
        case Look::Stopped: return;
        case Look::Sent: pause(kPauseAfterSend); break;
        case Look::NoView:
        case Look::Unchanged: pause(kPauseWhileStill); break;
        }
    }
}

Q7RhViewPoller::Look Q7RhViewPoller::lookOnUiThread(ON_BoundingBox& lastBox)
{
    std::unique_lock lock(requestMutex);
    if (!running.load())
        return Look::Stopped;
    const uint64_t request = ++lastRequest;
    pendingRequest = request;
    requestBox = &lastBox;
    const HWND hwnd = window->GetSafeHwnd();
    if (!hwnd || !PostMessageW(hwnd, kLookMessage, static_cast<WPARAM>(request), 0)) {
        pendingRequest = 0;
        return Look::Stopped;
    }
    wake.wait(lock, [&] { return pendingRequest != request || !running.load(); });
    if (pendingRequest == request) {
        // Stopped before the user-interface thread came to it: the message finds nothing to do.
        pendingRequest = 0;
        return Look::Stopped;
    }
    return answered;
}

void Q7RhViewPoller::answer(uint64_t request)
{
    ON_BoundingBox* lastBox = nullptr;
    {
        std::lock_guard lock(requestMutex);
        // A look of a thread that was stopped meanwhile, or one already answered.
        if (request != pendingRequest || !running.load())
            return;
        lastBox = requestBox;
    }
    // The poller's thread waits for this answer, so the box is not touched elsewhere meanwhile.
    Look look = Look::Unchanged;
    // A packaged export has Q7Plugin in export mode and pumps messages while it waits: the box is
    // left as it was, so a later look sends the view once the export is over.
    const auto modeHold = SyncModeLock::trySync();
    if (!RhinoApp().ActiveDoc()) {
        look = Look::NoDocument;
    } else if (!modeHold.owns_lock()) {
        look = Look::Unchanged;
    } else if (CRhinoView* view = RhinoApp().ActiveView(); !view) {
        look = Look::NoView;
    } else {
        const ON_Viewport& viewport = view->ActiveViewport().VP();
        const ON_BoundingBox box = viewport.BoundingBox();
        if (!(box == *lastBox)) {
            holder->sendCamera(viewport);
            *lastBox = box;
            look = Look::Sent;
        }
    }
    {
        std::lock_guard lock(requestMutex);
        if (request != pendingRequest)
            return;
        answered = look;
        pendingRequest = 0;
    }
    wake.notify_all();
}

void Q7RhViewPoller::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(requestMutex);
    wake.wait_for(lock, duration, [&] { return !running.load(); });
}
