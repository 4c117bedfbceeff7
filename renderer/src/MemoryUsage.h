// The process's resident memory now and at its peak (from /proc/self/status), in bytes.
#pragma once

#include <cstdint>

namespace v7ireduz {

struct MemoryUsage {
    uint64_t residentBytes = 0;
    uint64_t peakBytes = 0;
    static MemoryUsage current();
};

} // namespace v7ireduz
