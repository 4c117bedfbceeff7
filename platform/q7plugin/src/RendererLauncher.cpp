/*
 * Spawns the renderer detached from this process and waits on a pipe for its readiness byte. The
 * child gets a fresh session and default handling for three signals. Its input comes from
 * /dev/null, its output and errors go to the log file or /dev/null, and the pipe's write end
 * becomes fd 3, with no other inherited descriptors. Every started pid goes into a list shared by
 * all launches. Finished ones are reaped without blocking at the start of the next launch and
 * after a renderer ends early.
 */
#include "RendererLauncher.h"

#include "Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <algorithm>

extern char** environ;

namespace q7plugin {

namespace {

// The fd number the renderer gets for its readiness byte (see the renderer's --ready-fd).
constexpr int kReadyFd = 3;

// Renderers this process started; reaped whenever another is started, so none stays a zombie.
std::mutex spawnedMutex;
std::vector<pid_t> spawned;

void reapFinished()
{
    std::lock_guard lock(spawnedMutex);
    // waitpid returns 0 only while the child still runs; a reaped pid, or an error such as a pid
    // already waited for, removes it from the list.
    std::erase_if(spawned, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

RendererLauncher::Result RendererLauncher::launch(const std::filesystem::path& executable, uint16_t port,
                                                  std::chrono::milliseconds timeout,
                                                  const std::filesystem::path& logFile)
{
    reapFinished();
    int pipeFds[2];
    // O_CLOEXEC keeps the read end out of the child; the write end reaches it only through the
    // dup2 to fd 3.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {Outcome::SpawnFailed, fmt::format("pipe: {}", std::strerror(errno))};
    Fd readEnd{pipeFds[0]};
    // Keep the write end away from the fd numbers the child uses, so dup2 always clears CLOEXEC.
    Fd writeEnd{::fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10)};
    ::close(pipeFds[1]);
    if (writeEnd.fd < 0)
        return {Outcome::SpawnFailed, fmt::format("fcntl: {}", std::strerror(errno))};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (logFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, kReadyFd);
    // The renderer outlives this process: it must hold none of its files or pipes.
    posix_spawn_file_actions_addclosefrom_np(&actions, kReadyFd + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // SETSID puts the renderer in a session of its own, so signals sent to the host's terminal or
    // process group do not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string exe = executable.string();
    const std::string portText = std::to_string(port);
    const std::string readyText = std::to_string(kReadyFd);
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>("--port"),
                               const_cast<char*>(portText.c_str()), const_cast<char*>("--ready-fd"),
                               const_cast<char*>(readyText.c_str()), nullptr};
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(std::exchange(writeEnd.fd, -1));
    if (err != 0)
        return {Outcome::SpawnFailed, fmt::format("cannot start {}: {}", exe, std::strerror(err))};
    {
        std::lock_guard lock(spawnedMutex);
        spawned.push_back(pid);
    }
    logInfo("started the renderer {} (process {}) on port {}", exe, pid, port);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{readEnd.fd, POLLIN, 0};
        // Each pass waits only for what is left of the single deadline; once that has passed, poll
        // gets 0 and returns at once.
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out; any poll error other than EINTR is reported the same way.
        if (n <= 0)
            return {Outcome::TimedOut, fmt::format("the renderer (process {}) did not listen within {} ms", pid, timeout.count())};
        char byte = 0;
        const ssize_t got = ::read(readEnd.fd, &byte, 1);
        if (got == 1 && byte == 'R')
            return {Outcome::Ready, {}};
        if (got < 0 && errno == EINTR)
            continue;
        // End of file, a read error or any byte other than 'R' all count as the renderer having
        // ended; it is reaped here if it already has.
        reapFinished();
        return {Outcome::Exited, fmt::format("the renderer (process {}) ended before it listened", pid)};
    }
}

} // namespace q7plugin
