#include "Log.h"

#include "q7wire/Printable.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace q7plugin {

namespace {

constexpr size_t kKeptLines = 1000;

struct Captured {
    std::mutex mutex;
    std::deque<std::string> lines;
};

Captured& captured()
{
    static auto* instance = new Captured; // never destroyed: worker threads may log during exit
    return *instance;
}

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void logLine(LogLevel level, std::string message)
{
    // Messages carry the renderer's texts: escaped, so that none can forge a line.
    std::string line = fmt::format("Q7Plugin [{}] {}", levelName(level), q7wire::printable(message));
    std::fprintf(stderr, "%s\n", line.c_str());
    Captured& c = captured();
    std::lock_guard lock(c.mutex);
    c.lines.push_back(std::move(line));
    if (c.lines.size() > kKeptLines)
        c.lines.pop_front();
}

std::vector<std::string> capturedLogLines()
{
    Captured& c = captured();
    std::lock_guard lock(c.mutex);
    return {c.lines.begin(), c.lines.end()};
}

} // namespace q7plugin
