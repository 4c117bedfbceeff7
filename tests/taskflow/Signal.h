// A one-shot event for tests: set once, waited for with a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Signal {
public:
    void set()
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }

    bool waitFor(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return set_; });
    }

    bool isSet()
    {
        std::lock_guard lock(mutex_);
        return set_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};
