// Runs a clean-up step when the scope ends, however it ends (also when an exception leaves it),
// unless disarmed first. Not copied or moved: the step runs once, where the guard was made.
#pragma once

#include <utility>

template <typename F>
class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    ~ScopeGuard()
    {
        if (armed_)
            f_();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    // The step is not run after all.
    void disarm() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};
