// Acts while the batch exporter's flush runs and processes messages: a thread holds the session's
// write lock, so the flush's worker cannot open its node and the flush keeps pumping; a timer
// waits for the flush and runs `act`, which lets the worker go on by calling the release it is
// given. `flush` starts the flush (an edit and an idle turn); this returns after it and the
// holder have ended. UI thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "sync/SessionWriteLock.h"
#include "sync/q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"

inline void actDuringPumpingFlush(SessionHandle session, const Q7RhExporterBatch& batch,
                                  const std::function<void(const std::function<void()>& release)>& act,
                                  const std::function<void()>& flush)
{
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        SessionWriteLock write(session);
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();

    const std::function<void()> letGo = [&] { release = true; };
    std::function<void()> whenRunning = [&] {
        if (!batch.isFlushRunning()) {
            Q7RhTimerUtil::setTimeout(1, whenRunning);
            return;
        }
        act(letGo);
    };
    Q7RhTimerUtil::setTimeout(1, whenRunning);
    flush();
    holder.join();
}
