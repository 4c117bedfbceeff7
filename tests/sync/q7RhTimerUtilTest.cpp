/*
 * Checks Q7RhTimerUtil timers by running the GLib main loop from the test thread with pumpUntil
 * and pumpPending. The tests check four things: a timer set inside an idle notification runs after
 * the notification returns, and only once; a timer's callable may set the next timer; killAll
 * drops pending timers; and timerProc kills a timer it has no entry for without running anything.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <glib.h>
#include <vector>

#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

// Runs the user-interface loop until done() holds, at most for the bound.
template <typename Done>
bool pumpUntil(Done done, std::chrono::milliseconds bound = std::chrono::milliseconds(2000))
{
    // The deadline is fixed once, so the bound covers the whole wait. done() is checked first, so
    // a condition that already holds returns true at once.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // With FALSE the iteration does not block, so the loop keeps rechecking the deadline
        // instead of sleeping past it.
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

// Drains what is due now, without waiting.
void pumpPending()
{
    // Loops until an iteration dispatches nothing. After a condition is met, this lets any extra
    // firing surface before the final check.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

struct TimerSettingWatcher : CRhinoIsIdle {
    // The timer's lambda captures this and writes through log, so the watcher and the vector must
    // outlive the firing.
    explicit TimerSettingWatcher(std::vector<std::string>& events) : CRhinoIsIdle(ON_nil_uuid), log(events) {}
    void Notify(const CParameters&) override
    {
        log.push_back("notify begins");
        Q7RhTimerUtil::setTimeout(0, [this] { log.push_back("timer"); });
        log.push_back("notify ends");
    }
    std::vector<std::string>& log;
};

TEST(Q7RhTimerUtil, ZeroMsTimerSetInANotificationRunsOnceAfterIt)
{
    std::vector<std::string> log;
    TimerSettingWatcher watcher(log);
    watcher.Register();
    watcher.Enable(true);
    rhinohost::notifyIdle(0);
    // Disabled before pumping, so later idle notifications cannot set more timers and spoil the
    // count of three.
    watcher.Enable(false);
    ASSERT_EQ(log, (std::vector<std::string>{"notify begins", "notify ends"}));

    ASSERT_TRUE(pumpUntil([&] { return log.size() == 3; }));
    pumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"notify begins", "notify ends", "timer"})) << "fires exactly once";
}

TEST(Q7RhTimerUtil, ACallableMaySetTheNextTimer)
{
    int fired = 0;
    Q7RhTimerUtil::setTimeout(0, [&fired] {
        ++fired;
        Q7RhTimerUtil::setTimeout(0, [&fired] { ++fired; });
    });
    ASSERT_TRUE(pumpUntil([&] { return fired == 2; }));
    pumpPending();
    EXPECT_EQ(fired, 2);
}

TEST(Q7RhTimerUtil, KillAllDropsPendingTimers)
{
    bool fired = false;
    Q7RhTimerUtil::setTimeout(0, [&fired] { fired = true; });
    Q7RhTimerUtil::setTimeout(5, [&fired] { fired = true; });
    Q7RhTimerUtil::killAll();
    // A later timer proves the loop ran past the moment the killed ones were due.
    bool later = false;
    // This timer firing shows the loop ran past the 5 ms moment, so fired staying false means the
    // killed timers never ran.
    Q7RhTimerUtil::setTimeout(20, [&later] { later = true; });
    ASSERT_TRUE(pumpUntil([&] { return later; }));
    EXPECT_FALSE(fired);
}

TEST(Q7RhTimerUtil, AStaleTimerMessageKillsItsTimerAndRunsNothing)
{
    static bool procCalled = false;
    // A timer the registry does not know, as after its entry was removed.
    const UINT_PTR id = SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR, DWORD) { procCalled = true; });
    ASSERT_NE(id, 0u);
    Q7RhTimerUtil::timerProc(nullptr, WM_TIMER, id, 0);
    // KillTimer fails for an id that no longer exists, so false proves timerProc already killed
    // it.
    EXPECT_FALSE(KillTimer(nullptr, id)) << "timerProc already killed it";
    pumpPending();
    EXPECT_FALSE(procCalled);
}

} // namespace
