// For code that must never wait on a named pipe. Code that opens one and waits for a writer, or
// reads it and waits for data, would hang its test: endsWithoutWaitingOn lets such a wait go after
// a bound (a writer opens the pipe and leaves), so the test ends and says it had to.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace q7test {

// Runs `work` on a thread of its own; false when it was still running after `bound` and the pipe
// at `pipe` had to let it go. An exception of `work` passes to the caller.
template <typename Work>
bool endsWithoutWaitingOn(const std::filesystem::path& pipe, Work&& work,
                          std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    auto run = std::async(std::launch::async, std::forward<Work>(work));
    const bool ended = run.wait_for(bound) == std::future_status::ready;
    while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    run.get();
    return ended;
}

} // namespace q7test
