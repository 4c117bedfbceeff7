#include "q7RhViewModifiedHandlerImpl.h"

#include <chrono>

#include "SyncModeLock.h"
#include "q7RhViewModifiedHandler.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Q7RhViewModifiedHandlerImpl::Q7RhViewModifiedHandlerImpl(const ON_UUID& plugInId)
    : CRhinoOnViewModifiedEvent(plugInId), lastHandledNs(steadyNs())
{
}

Q7RhViewModifiedHandlerImpl::~Q7RhViewModifiedHandlerImpl() = default;

void Q7RhViewModifiedHandlerImpl::Notify(const CParameters&)
{
    const int64_t now = steadyNs();
    if (now - lastHandledNs < kThrottleNs) {
        armTrailingSend(now);
        return;
    }
    sendAndMark();
}

void Q7RhViewModifiedHandlerImpl::sendAndMark()
{
    // Whatever a pending timer would have sent goes now.
    pendingTimer.reset();
    // A packaged export has Q7Plugin in export mode and pumps messages while it waits: the camera
    // goes once the export is over.
    const auto modeHold = SyncModeLock::trySync();
    if (!modeHold.owns_lock()) {
        armRetry();
        return;
    }
    if (holder)
        holder->sendActiveViewCamera();
    // Read after the send, so a slow send does not eat into the next window.
    lastHandledNs = steadyNs();
}

void Q7RhViewModifiedHandlerImpl::armTrailingSend(int64_t nowNs)
{
    if (pendingTimer)
        return;
    pendingTimer = std::make_shared<Q7RhViewModifiedHandlerImpl*>(this);
    const int64_t remainingNs = kThrottleNs - (nowNs - lastHandledNs);
    const auto elapseMs = static_cast<UINT>((remainingNs + 999'999) / 1'000'000);
    Q7RhTimerUtil::setTimeout(elapseMs, [weak = std::weak_ptr<Q7RhViewModifiedHandlerImpl*>(pendingTimer)] {
        if (const auto self = weak.lock())
            (*self)->trailingSend();
    });
}

void Q7RhViewModifiedHandlerImpl::armRetry()
{
    pendingTimer = std::make_shared<Q7RhViewModifiedHandlerImpl*>(this);
    Q7RhTimerUtil::setTimeout(static_cast<UINT>(kThrottleNs / 1'000'000),
                              [weak = std::weak_ptr<Q7RhViewModifiedHandlerImpl*>(pendingTimer)] {
                                  if (const auto self = weak.lock())
                                      (*self)->trailingSend();
                              });
}

void Q7RhViewModifiedHandlerImpl::trailingSend()
{
    pendingTimer.reset();
    // View sync switched off meanwhile: the change is not sent.
    if (!IsRegistered() || !IsEnabled())
        return;
    const int64_t now = steadyNs();
    if (now - lastHandledNs < kThrottleNs) {
        armTrailingSend(now);
        return;
    }
    sendAndMark();
}
