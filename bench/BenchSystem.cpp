/*
 * Linux helpers shared by the benchmarks: a kernel-chosen loopback port, byte counts from a
 * process's /proc status, a peak-memory reset, size labels, the load average, and option parsing
 * with a bounded numeric check. procFile maps pid 0 to "self" for each per-process path.
 */
#include "BenchSystem.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string procFile(pid_t pid, const char* name)
{
    return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

} // namespace

// The port is left zeroed, so the kernel picks a free one on bind. getsockname reads that port
// back, and closing the socket releases it for the caller to hand on.
uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t len = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
    ::close(fd);
    return ntohs(address.sin_port);
}

uint64_t processStatusBytes(pid_t pid, const char* key)
{
    std::ifstream in(procFile(pid, "status"));
    std::string word;
    while (in >> word) {
        if (word == key) {
            uint64_t kib = 0;
            in >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

void resetPeakMemory(pid_t pid)
{
    std::ofstream(procFile(pid, "clear_refs")) << "5";
}

std::string sizeLabel(uint64_t n)
{
    uint64_t power = 10;
    // For 1000 the loop meets 10, 100 and 1000 and gives "1e3". For 1500 it matches none of them
    // and gives "1500".
    for (int exponent = 1; power <= n; ++exponent, power *= 10)
        if (power == n)
            return "1e" + std::to_string(exponent);
    return std::to_string(n);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void parseBenchOptions(int argc, char** argv, const std::string& usage, const std::vector<BenchOption>& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const BenchOption* option = nullptr;
        for (const BenchOption& o : options)
            if (o.name == name)
                option = &o;
        // Switches are handled before the check for a following value, so a switch may be the last
        // argument.
        if (option && option->set) {
            option->set();
            continue;
        }
        if (i + 1 >= argc)
            throw BenchUsageError(usage);
        if (!option)
            throw BenchUsageError("unknown option " + name);
        option->take(argv[++i]);
    }
}

uint64_t countOption(const char* text, const char* option, double least, double most)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // end == text rejects text with no number, and *end != '\0' rejects trailing text. The negated
    // range test also rejects NaN.
    if (end == text || *end != '\0' || !(value >= least && value <= most))
        throw BenchUsageError(std::string(option) + " takes a number from " + sizeLabel(uint64_t(least)) + " to " +
                              sizeLabel(uint64_t(most)) + ", not \"" + text + "\"");
    return static_cast<uint64_t>(value);
}
