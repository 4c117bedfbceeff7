/*
 * Starts build programs with fork and execve, with their standard input, output and error on pipes
 * and the inherited environment overlaid by extra variables. runProcess writes the input, closes
 * stdin, reads both outputs until EOF or the deadline, then reaps or kills the child.
 * RunningProcess keeps the child alive, drops its stderr, and collects nonblocking stdout in drain
 * while waitForOutput or close wait. Every deadline is stretched by kSlowdown.
 */
#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child built with a sanitizer runs a few times slower. The time-outs here only bound a child
// that hangs, they measure nothing, so they stretch alike.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

// Example: a 60 s timeout under AddressSanitizer ends 180 s from now.
Clock::time_point deadlineAfter(std::chrono::seconds timeout) { return Clock::now() + kSlowdown * timeout; }

// Inherited entries whose name is in extra are dropped and the extra values appended, so an extra
// variable replaces the inherited one. An entry without '=' takes its whole text as the name.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        if (!extra.count(name))
            env.push_back(entry);
    }
    for (const auto& [k, v] : extra)
        env.push_back(k + "=" + v);
    return env;
}

// Returns the child's pid and hands back, through the references, the parent's ends: the write end
// of stdin and the read ends of stdout and stderr.
int spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& extraEnv, int& inFd, int& outFd, int& errFd)
{
    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err))
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child must not keep in[1]: holding the write end of its own stdin, it would never
        // see end of input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        // argv[0] is the program path followed by args; the strings live in argStore until execve.
        std::vector<std::string> argStore{program.string()};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto envStore = environmentWith(extraEnv);
        std::vector<char*> envp;
        for (auto& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(argStore[0].c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends were closed just above, so EOF on outFd and errFd comes when the child and
    // its descendants close them.
    inFd = in[1];
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// A normal exit gives its code; death by a signal gives 128 plus the signal number, so SIGKILL (9)
// yields 137.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

} // namespace

// When /proc/self/exe cannot be read, the swallowed error leaves an empty path.
std::filesystem::path binaryFolder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input,
                         std::chrono::seconds timeout)
{
    int inFd, outFd, errFd;
    const int pid = spawn(program, args, env, inFd, outFd, errFd);
    // All input is written in one call before reading starts. Closing stdin right after lets the
    // child see end of input.
    if (!input.empty())
        [[maybe_unused]] auto n = ::write(inFd, input.data(), input.size());
    ::close(inFd);
    ProcessResult result;
    const auto deadline = deadlineAfter(timeout);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // Counts the output pipes still open; each one is closed on EOF or a read error.
    int open = 2;
    while (open > 0 && Clock::now() < deadline) {
        // A poll time-out or error only retries until the deadline.
        if (::poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed pipe with no data still reaches read, which returns
            // 0 and closes that end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Reaping polls in 5 ms steps for whatever is left of the same deadline used for reading.
    while (Clock::now() < deadline && ::waitpid(pid, &status, WNOHANG) == 0)
        ::usleep(5000);
    // A child still running at the deadline is killed and reaped, and reported as -1 instead of
    // its signal code.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.exitCode = -1;
    } else {
        result.exitCode = exitCodeOf(status);
    }
    // Pipes left open by a time-out are closed here.
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    return result;
}

// stderr is not collected, and its read end is closed at once. stdout is made nonblocking so
// drain's read loop stops when the pipe is empty.
RunningProcess::RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env)
{
    int errFd;
    pid_ = spawn(program, args, env, in_, out_fd_, errFd);
    ::close(errFd);
    ::fcntl(out_fd_, F_SETFL, O_NONBLOCK);
}

// Kills only a child not yet reaped by waitForOutput or close.
RunningProcess::~RunningProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    if (in_ >= 0)
        ::close(in_);
    if (out_fd_ >= 0)
        ::close(out_fd_);
}

// Waits up to timeoutMs for output, then reads until the nonblocking pipe is empty or at EOF.
void RunningProcess::drain(int timeoutMs)
{
    pollfd fd{out_fd_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_fd_, buffer, sizeof buffer)) > 0)
        out_.append(buffer, static_cast<size_t>(n));
}

// Each round drains for up to 100 ms, then checks whether the child exited. After an exit, a final
// drain(0) picks up what is left, and the answer rests on that output alone. pid_ becomes -1 so
// the destructor does not signal a reaped pid.
bool RunningProcess::waitForOutput(const std::string& text, std::chrono::seconds timeout)
{
    const auto deadline = deadlineAfter(timeout);
    while (out_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline)
            return false;
        drain(100);
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            drain(0);
            pid_ = -1;
            return out_.find(text) != std::string::npos;
        }
    }
    return true;
}

void RunningProcess::write(const std::string& text)
{
    [[maybe_unused]] auto n = ::write(in_, text.data(), text.size());
}

// in_ is set to -1 so the destructor does not close it again. The result is -1 when the child was
// already reaped by waitForOutput. It is also -1 when the child outlives the deadline, which
// leaves the destructor to kill it.
int RunningProcess::close(std::chrono::seconds timeout)
{
    ::close(in_);
    in_ = -1;
    if (pid_ <= 0)
        return -1;
    const auto deadline = deadlineAfter(timeout);
    int status = 0;
    while (Clock::now() < deadline) {
        drain(20);
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            drain(0);
            pid_ = -1;
            return exitCodeOf(status);
        }
    }
    return -1;
}
