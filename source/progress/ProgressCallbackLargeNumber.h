// Progress over counts of any size, scaled down to at most 65,535 meter steps.
//
// M is the mutex type. With spdlog's null_mutex (used on the user-interface thread only) the
// object refreshes the display itself: from setPosition at most once per 66 ms or at the end of
// the range, from advance whenever a scaled step is made. With std::mutex, worker threads call
// setPosition and advance, which only store the position under the lock; the user-interface
// thread calls start, finish and refresh. Workers may already report when start comes (a total
// that only the work itself finds), so start sets the range under the lock too.
#pragma once

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <mutex>
#include <type_traits>

#include <spdlog/details/null_mutex.h>

#include "ProgressCallback.h"

template <typename M>
class ProgressCallbackLargeNumber : public ProgressCallback {
public:
    static constexpr bool kLocking = !std::is_same_v<M, spdlog::details::null_mutex>;

    void start(uint64_t lo, uint64_t hi, const std::wstring&) override
    {
        std::lock_guard lock(mutex);
        lastRefresh = nowNs();
        minimum = lo;
        position = lo;
        divisor = hi / maxSteps + 1;
        maximum = hi / divisor;
    }

    void finish() override {}

    void setPosition(uint64_t n) override
    {
        if constexpr (kLocking) {
            std::lock_guard lock(mutex);
            position = n / divisor;
        } else {
            const int64_t now = nowNs();
            const auto elapsedMs = static_cast<int64_t>(static_cast<double>(now - lastRefresh) / 1e9 * 1000);
            // The end is judged on the scaled position, so it holds for ranges of any size.
            if (elapsedMs > kRefreshIntervalMs || n / divisor >= maximum) {
                position = n / divisor;
                lastRefresh = now;
                refresh();
            }
        }
    }

    void advance(int n) override
    {
        assert(n >= 0 && "progress only moves forward");
        bool moved = false;
        {
            std::lock_guard lock(mutex);
            const uint64_t r = static_cast<uint64_t>(n) + remainder;
            if (r < divisor) {
                remainder = r;
            } else {
                position = std::min(maximum, position + r / divisor);
                remainder = r % divisor;
                moved = true;
            }
        }
        if constexpr (!kLocking) {
            if (moved)
                refresh();
        }
    }

    bool isCancelled() override { return false; }

    void refresh() override {}

protected:
    static constexpr int64_t kRefreshIntervalMs = 66;

    // The range as it is, for a meter that takes counts unscaled; only a range beyond what the
    // meter's int holds is scaled down to fit it.
    void startUnscaled(uint64_t lo, uint64_t hi)
    {
        constexpr uint64_t kMeterMax = static_cast<uint64_t>(std::numeric_limits<int>::max());
        std::lock_guard lock(mutex);
        lastRefresh = nowNs();
        minimum = lo;
        position = lo;
        divisor = hi <= kMeterMax ? 1 : hi / kMeterMax + 1;
        maximum = hi / divisor;
    }

    static int64_t nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    int64_t lastRefresh = nowNs();
    M mutex;
    uint64_t minimum = 0;
    uint64_t maximum = 0;
    uint64_t position = 0;
    uint64_t divisor = 1;
    uint64_t remainder = 0;
    uint64_t maxSteps = 65535;
};
