// Runs a callable later on Rhino's user-interface thread through Windows thread timers, so that
// work can leave a host notification before it starts. Pending timers live in a process-wide
// registry, which kills them all when the plug-in library is detached.
//
// User-interface thread only: the timers belong to the thread that sets them, and the registry
// is not locked.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "windows.h"

class Q7RhTimerUtil {
public:
    struct WinTimerInfo {
        int repeat = 0; // 0: one-shot, removed when it fires
        UINT_PTR timerId = 0;
        UINT elapseMs = 0;
        std::function<void()> callback;
        HWND hwnd = nullptr; // null: a thread timer whose id the system chooses
    };

    // A one-shot timer; when SetTimer fails the callable is dropped without a word.
    template <typename F>
    static void setTimeout(UINT elapseMs, F&& callable)
    {
        auto info = std::make_shared<WinTimerInfo>();
        info->elapseMs = elapseMs;
        info->callback = std::forward<F>(callable);
        addTimer(info);
    }

    static void addTimer(const std::shared_ptr<WinTimerInfo>& info);
    static void removeTimer(size_t position);
    static void killAll();
    static void CALLBACK timerProc(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);
};
