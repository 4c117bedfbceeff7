/*
 * Tests MessageLoop::settle against Rhino idle watchers. A registered CRhinoIsIdle watcher is
 * called only once it is enabled. A zero-delay thread timer set inside its Notify fires only after
 * Notify returns, and another idle call follows it. The file-wide events vector collects entries
 * from both the watcher and the timer callback, so each test clears it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MessageLoop.h"
#include "rhinoSdk.h"

namespace {

// Shared by the timer callback and every watcher; each test clears it before it starts.
std::vector<std::string> events;

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    events.push_back("timer");
    // Killing the timer in its own callback makes it fire once, which the count of "timer" entries
    // checks.
    KillTimer(nullptr, id);
}

class TimerSettingWatcher : public CRhinoIsIdle {
public:
    TimerSettingWatcher() : CRhinoIsIdle(ON_nil_uuid) {}
    void Notify(const CParameters&) override
    {
        events.push_back("idle");
        // The armed flag limits each watcher to one timer; the second test sets it in advance so
        // that its watcher sets none.
        if (!armed) {
            armed = true;
            SetTimer(nullptr, 0, 0, onTimer);
            events.push_back("idle returns");
        }
    }
    bool armed = false;
};

TEST(MessageLoop, IdleWatchersRunWhenNothingIsPendingAndTheirZeroTimerAfterThem)
{
    events.clear();
    MessageLoop loop;
    TimerSettingWatcher watcher;
    watcher.Register();
    loop.settle();
    EXPECT_TRUE(events.empty()) << "registered but not enabled";
    watcher.Enable(true);
    loop.settle();
    // Idle calls may repeat after the first four entries, so only the prefix is compared exactly.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
              (std::vector<std::string>{"idle", "idle returns", "timer", "idle"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "timer"), 1);
}

TEST(MessageLoop, WatcherDestroyedWhileRegisteredIsNeverCalledAgain)
{
    events.clear();
    MessageLoop loop;
    {
        TimerSettingWatcher watcher;
        watcher.armed = true;
        watcher.Register();
        watcher.Enable(true);
        loop.settle();
    }
    // Records how many idle calls happened while the watcher lived, so that later growth would
    // show a call to the destroyed watcher.
    const size_t seen = events.size();
    EXPECT_GE(seen, 1u);
    loop.settle();
    EXPECT_EQ(events.size(), seen);
}

} // namespace
