// How far one session's batches got: numbered when queued by Q7SendRaw, marked written by the
// stream's sender thread. Shared by the session and the sender; guarded by its own mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace q7plugin {

struct SendProgress {
    std::mutex mutex;
    std::condition_variable changed;
    // guarded by mutex
    uint64_t queued = 0;
    uint64_t written = 0;
    bool failed = false;
};

} // namespace q7plugin
