/*
 * Scans /proc/self/status for the VmRSS and VmHWM lines, given there in KiB, and multiplies each
 * by 1024; a field without its line stays 0.
 */
#include "MemoryUsage.h"

#include <fstream>
#include <string>

namespace v7ireduz {

MemoryUsage MemoryUsage::current()
{
    MemoryUsage usage;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        uint64_t kib = 0;
        if (key == "VmRSS:" && status >> kib)
            usage.residentBytes = kib * 1024;
        else if (key == "VmHWM:" && status >> kib)
            usage.peakBytes = kib * 1024;
        status.ignore(1 << 16, '\n');
    }
    return usage;
}

} // namespace v7ireduz
