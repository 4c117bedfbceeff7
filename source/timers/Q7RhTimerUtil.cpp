/*
 * Keeps every pending Windows timer in one function-static list, so a timer's callback can be
 * found by id when timerProc fires.
 */
#include "Q7RhTimerUtil.h"

#include <algorithm>
#include <vector>

namespace {

using TimerList = std::vector<std::shared_ptr<Q7RhTimerUtil::WinTimerInfo>>;

void killAllIn(TimerList& timers)
{
    // Each timer is killed before its entry is erased; the loop ends with an empty list.
    while (!timers.empty()) {
        KillTimer(timers.front()->hwnd, timers.front()->timerId);
        timers.erase(timers.begin());
    }
    timers.shrink_to_fit();
}

// Destroyed when the library is detached; the timers still in it then never fire.
struct TimerRegistry {
    TimerList timers;
    ~TimerRegistry() { killAllIn(timers); }
};

TimerList& timerRegistry()
{
    static TimerRegistry registry;
    return registry.timers;
}

} // namespace

void Q7RhTimerUtil::addTimer(const std::shared_ptr<WinTimerInfo>& info)
{
    // A window timer keeps the caller's id; a thread timer asks for id 0 so the system chooses
    // one.
    const UINT_PTR id = SetTimer(info->hwnd, info->hwnd ? info->timerId : 0, info->elapseMs, &Q7RhTimerUtil::timerProc);
    // On failure nothing is registered, so the callback never runs.
    if (id == 0)
        return;
    if (!info->hwnd)
        info->timerId = id;
    timerRegistry().push_back(info);
}

void Q7RhTimerUtil::removeTimer(size_t position)
{
    TimerList& timers = timerRegistry();
    timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(position));
}

void Q7RhTimerUtil::killAll() { killAllIn(timerRegistry()); }

void CALLBACK Q7RhTimerUtil::timerProc(HWND hwnd, UINT, UINT_PTR idEvent, DWORD)
{
    TimerList& timers = timerRegistry();
    const auto it = std::find_if(timers.begin(), timers.end(), [idEvent](const auto& t) { return t->timerId == idEvent; });
    if (it == timers.end()) {
        // An id without an entry is killed so it stops firing.
        KillTimer(hwnd, idEvent);
        return;
    }
    // The copies keep the callable alive after its entry is gone, and let it set new timers.
    const std::shared_ptr<WinTimerInfo> entry = *it;
    std::function<void()> callback = entry->callback;
    // A one-shot entry is removed and killed before the callback runs; a repeating one stays and
    // fires again.
    if (entry->repeat == 0) {
        removeTimer(static_cast<size_t>(it - timers.begin()));
        KillTimer(hwnd, idEvent);
    }
    callback();
}
