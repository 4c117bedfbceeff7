// What every benchmark asks of the system: a free loopback port, a process's memory from /proc,
// the machine's load, and its own options. No dependency beyond the C++ library.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

// A port the kernel has just handed out on 127.0.0.1, so no other renderer listens there.
uint16_t freePort();

// A byte count of /proc/<pid>/status ("VmRSS:", "VmHWM:"); pid 0 is this process. 0 when the
// process or the key is not there.
uint64_t processStatusBytes(pid_t pid, const char* key);
// Starts the process's peak (VmHWM) afresh from its resident bytes now.
void resetPeakMemory(pid_t pid);

// "1e6" for a power of ten from 10 on, else the number in digits: sizes in the figures' labels.
std::string sizeLabel(uint64_t n);

// "1.2 0.9 0.7": the machine's load average over 1, 5 and 15 minutes.
std::string loadAverage();

// A benchmark's command line: "--name value" options and "--name" switches, in any order.
class BenchUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BenchOption {
    // An option followed by its value.
    static BenchOption value(std::string name, std::function<void(const char*)> take)
    {
        return {std::move(name), std::move(take), {}};
    }
    // A switch on its own.
    static BenchOption flag(std::string name, std::function<void()> set) { return {std::move(name), {}, std::move(set)}; }

    std::string name;
    std::function<void(const char*)> take;
    std::function<void()> set;
};

// Hands each option of argv to its BenchOption; throws BenchUsageError with `usage` for an option
// without its value, and with the option's name for an unknown one.
void parseBenchOptions(int argc, char** argv, const std::string& usage, const std::vector<BenchOption>& options);

// The number an option takes ("1e6" is fine), from `least` to `most`; throws BenchUsageError
// naming the option and the text otherwise.
uint64_t countOption(const char* text, const char* option, double least = 1, double most = 1e9);
