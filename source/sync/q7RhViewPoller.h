// View-change detection of the Rhino 6 build, whose host has no view-modified notification: a
// thread of its own watches the active view of one view-sync holder while view sync is on, and
// the holder sends the camera when the view's bounding box changed, then the thread pauses 40 ms.
//
// The thread only keeps the time. Each look at the view and each send runs on the
// user-interface thread, handed over as a posted message: the document and its views belong to
// that thread, and the session's other senders (the idle-time sending, lights, named views) run
// there too, so a camera never lands in the middle of another send. The thread waits for the
// answer before it looks again, so at most one look is queued at a time.
//
// enable, disable, isEnabled and the destructor run on the user-interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "opennurbs.h"

class Q7RhViewModifiedHandler;

class Q7RhViewPoller {
public:
    // The pause after a send.
    static constexpr std::chrono::milliseconds kPauseAfterSend{40};
    // The pause after a look that found nothing to send: short enough to follow the view closely,
    // long enough to leave the user-interface thread idle between two looks.
    static constexpr std::chrono::milliseconds kPauseWhileStill{10};

    explicit Q7RhViewPoller(Q7RhViewModifiedHandler* holder);
    // Stops and joins the thread when it still runs.
    ~Q7RhViewPoller();
    Q7RhViewPoller(const Q7RhViewPoller&) = delete;
    Q7RhViewPoller& operator=(const Q7RhViewPoller&) = delete;

    // Sets running and starts the thread; std::system_error when the thread cannot be made (then
    // running is cleared again).
    void enable();
    // Clears running and joins the thread.
    void disable();
    // The running flag: it stays set when the thread ended for want of an active document, until
    // disable.
    bool isEnabled() const { return running.load(); }

private:
    class Window;
    enum class Look { NoDocument, NoView, Unchanged, Sent, Stopped };

    // The polling loop; runs on the poller's own thread.
    void poll();
    // Has the user-interface thread look at the view; Stopped when running was cleared meanwhile.
    // Runs on the poller's own thread.
    Look lookOnUiThread(ON_BoundingBox& lastBox);
    // One look at the active view, for the request of that number. User-interface thread.
    void answer(uint64_t request);
    // Sleeps, or less when running is cleared. Runs on the poller's own thread.
    void pause(std::chrono::milliseconds duration);
    void stopThread();

    Q7RhViewModifiedHandler* holder;
    std::thread thread;
    std::atomic<bool> running{false};
    // Receives the looks posted to the user-interface thread; made on that thread with the poller.
    std::unique_ptr<Window> window;

    // Guards the request below and wakes the thread from its waits.
    std::mutex requestMutex;
    std::condition_variable wake;
    uint64_t pendingRequest = 0; // 0: none waiting for an answer
    uint64_t lastRequest = 0;
    Look answered = Look::Stopped;
    ON_BoundingBox* requestBox = nullptr;
};
