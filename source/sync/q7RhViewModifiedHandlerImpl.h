// The host's view-modified notification for one view-sync holder: sends the active view's camera
// at most once per 17 ms. A notification inside that window is not lost: one UI timer sends the
// camera that is active when the window ends, so a burst of changes ends with its final camera.
// While a packaged export runs, the camera waits for its end. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "rhinoSdk.h"

class Q7RhViewModifiedHandler;

class Q7RhViewModifiedHandlerImpl : public CRhinoOnViewModifiedEvent {
public:
    // The shortest time between two notification-driven sends.
    static constexpr int64_t kThrottleNs = 17'000'000;

    explicit Q7RhViewModifiedHandlerImpl(const ON_UUID& plugInId);
    ~Q7RhViewModifiedHandlerImpl() override;

    void Notify(const CParameters& params) override;

    // Set by the holder right after creation.
    Q7RhViewModifiedHandler* holder = nullptr;

private:
    void sendAndMark();
    // Arms the one timer that sends once the window that began at lastHandledNs has passed.
    void armTrailingSend(int64_t nowNs);
    // Arms the timer that tries again one window later (a send held back by an export).
    void armRetry();
    void trailingSend();

    int64_t lastHandledNs;
    // A pending timer holds this weakly: resetting it (a send in between, destruction) voids it.
    std::shared_ptr<Q7RhViewModifiedHandlerImpl*> pendingTimer;
};
