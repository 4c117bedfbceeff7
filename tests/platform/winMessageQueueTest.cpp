/*
 * Tests timers and posted messages delivered through the GLib default main context, which drives
 * the emulated message loop. pumpUntil runs at most 2000 blocking iterations until a condition
 * holds, and non-blocking iterations drain whatever is still pending. The timer tests share the
 * globals fired and killOnFire and reset both at their start. Windows come from
 * winsim::registerWindow, which routes messages and caption changes to lambdas.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <thread>
#include <vector>

#include "windows.h"
#include "winSim.h"

namespace {

// Filled by recordTimer, in firing order.
std::vector<UINT_PTR> fired;
bool killOnFire = false;

// Records each firing, and when killOnFire is set kills its own timer from inside the callback,
// making it one-shot.
void CALLBACK recordTimer(HWND, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(message, WM_TIMER);
    fired.push_back(id);
    if (killOnFire)
        KillTimer(nullptr, id);
}

// Runs the loop until the condition holds; bounded.
template <typename Pred>
bool pumpUntil(Pred done)
{
    // The bound keeps a condition that never comes true from spinning forever; the final done()
    // decides the result.
    for (int i = 0; i < 2000 && !done(); ++i)
        g_main_context_iteration(nullptr, TRUE);
    return done();
}

TEST(Timers, ZeroDelayTimerFiresFromTheLoopAndStopsWhenKilled)
{
    fired.clear();
    killOnFire = true;
    const UINT_PTR id = SetTimer(nullptr, 0, 0, recordTimer);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(fired.empty()) << "a timer never fires inside SetTimer";
    ASSERT_TRUE(pumpUntil([] { return !fired.empty(); }));
    // Drains the remaining ready events without blocking, so a second firing would show up in
    // fired.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(fired, std::vector<UINT_PTR>{id});
    // A timer already killed in its callback cannot be killed again.
    EXPECT_FALSE(KillTimer(nullptr, id)) << "already gone";
}

TEST(Timers, RepeatingTimerRepeatsUntilKilled)
{
    fired.clear();
    killOnFire = false;
    const UINT_PTR id = SetTimer(nullptr, 0, 1, recordTimer);
    ASSERT_TRUE(pumpUntil([] { return fired.size() >= 3; }));
    EXPECT_TRUE(KillTimer(nullptr, id));
    const size_t count = fired.size();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Draining after KillTimer adds no firings, so no pending firing survives the kill.
    EXPECT_EQ(fired.size(), count);
}

TEST(PostedMessages, ReachTheWindowOnTheLoopThreadFromAnyThread)
{
    std::vector<std::pair<UINT, std::thread::id>> received;
    HWND hwnd = winsim::registerWindow([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        received.emplace_back(message, std::this_thread::get_id());
        return 0;
    });
    // Joining before the check makes the post complete while the handler has still not run.
    std::thread poster([hwnd] { EXPECT_TRUE(PostMessageW(hwnd, WM_USER + 1, 0, 0)); });
    poster.join();
    EXPECT_TRUE(received.empty()) << "posting never calls the window directly";
    ASSERT_TRUE(pumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.front().first, WM_USER + 1);
    // The handler runs on the thread pumping the loop, not on the poster's.
    EXPECT_EQ(received.front().second, std::this_thread::get_id());

    // A message still queued when the window goes is dropped.
    PostMessageW(hwnd, WM_USER + 2, 0, 0);
    // Removing the window while WM_USER + 2 is queued must drop that message.
    winsim::unregisterWindow(hwnd);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER + 1, 0, 0));
    // A null window makes a thread message, which succeeds without reaching any handler.
    EXPECT_TRUE(PostMessageW(nullptr, WM_USER + 1, 0, 0)) << "a thread message goes nowhere";
}

// The poster keeps posting while the loop already takes its messages: each message is handed
// from thread to thread while both run, and they arrive in the order they were posted.
TEST(PostedMessages, PostedWhileTheLoopRunsArriveInOrder)
{
    constexpr WPARAM kCount = 50;
    std::vector<WPARAM> received;
    HWND hwnd = winsim::registerWindow([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_USER)
            received.push_back(wParam);
        return 0;
    });
    std::thread poster([hwnd] {
        for (WPARAM i = 0; i < kCount; ++i)
            EXPECT_TRUE(PostMessageW(hwnd, WM_USER, i, 0));
    });
    // Pumping runs while the poster is still posting.
    const bool all = pumpUntil([&] { return received.size() == kCount; });
    // Joining before unregistering keeps every one of the poster's posts aimed at a live window.
    poster.join();
    winsim::unregisterWindow(hwnd);
    // The assert comes after cleanup, so a failure leaves no thread unjoined and no window
    // registered.
    ASSERT_TRUE(all) << received.size() << " of " << kCount;
    for (WPARAM i = 0; i < kCount; ++i)
        EXPECT_EQ(received[i], i);
}

TEST(Windows, SetWindowTextReachesTheWindow)
{
    std::wstring caption;
    HWND hwnd = winsim::registerWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
                                       [&](const std::wstring& text) { caption = text; });
    EXPECT_TRUE(SetWindowTextW(hwnd, L"Rhino Q7 Tidelink"));
    EXPECT_EQ(caption, L"Rhino Q7 Tidelink");
    winsim::unregisterWindow(hwnd);
    // After unregistering, the caption setter is no longer reached and the call fails.
    EXPECT_FALSE(SetWindowTextW(hwnd, L"gone"));
}

} // namespace
