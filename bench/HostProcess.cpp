/*
 * Runs rhinohost as a child process, with its input on one pipe and its stdout and stderr merged
 * on another. Command lines are written to the input, and the number of "Command: " prompts in the
 * collected output tells how many commands have finished. waitForPrompts polls with a deadline and
 * stops early when the child exits. The destructor sends Exit and reaps the child, killing it
 * after 60 s.
 */
#include "HostProcess.h"

#include "BenchSystem.h"
#include "BenchWorkspace.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* kPrompt = "Command: ";
}

HostProcess::HostProcess(const std::filesystem::path& plugIn, const std::filesystem::path& document)
{
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes for rhinohost");
    const std::string program = (BenchWorkspace::binaryFolder() / "rhinohost").string();
    std::vector<std::string> args = {program, "--plugin", plugIn.string(), "--doc", document.string()};
    pid_ = ::fork();
    // In the child, dup2 puts the pipe ends on 0, 1 and 2 without close-on-exec, so rhinohost
    // keeps them while every other pipe end closes at exec. 127 is the exit status when execv
    // fails.
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid_ < 0)
        throw std::runtime_error("cannot start rhinohost");
    input_ = in[1];
    output_fd_ = out[0];
    ::fcntl(output_fd_, F_SETFL, ::fcntl(output_fd_, F_GETFL) | O_NONBLOCK);
}

HostProcess::~HostProcess()
{
    command("Exit");
    ::close(input_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // The output is drained while waiting so that a full pipe does not hold the host up.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        readAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(output_fd_);
}

void HostProcess::command(const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the host has gone; the next wait says so
        done += static_cast<size_t>(n);
    }
}

void HostProcess::readAvailable()
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output_.append(buffer, static_cast<size_t>(n));
    }
    // scanned_ moves just past each match, so every prompt is counted once. A prompt split across
    // reads is found once the rest of it arrives.
    for (size_t at = output_.find(kPrompt, scanned_); at != std::string::npos; at = output_.find(kPrompt, scanned_)) {
        ++prompts_;
        scanned_ = at + 1;
    }
}

size_t HostProcess::prompts()
{
    readAvailable();
    return prompts_;
}

bool HostProcess::waitForPrompts(size_t count, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (prompts() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // waitpid returns nonzero once the child has exited or cannot be waited for, which ends
        // the wait early.
        if (left.count() <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != 0)
            return false;
        pollfd p{output_fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
    return true;
}

uint64_t HostProcess::residentBytes() const
{
    return processStatusBytes(pid_, "VmRSS:");
}

uint64_t HostProcess::peakBytes() const
{
    return processStatusBytes(pid_, "VmHWM:");
}

void HostProcess::resetPeak() const
{
    resetPeakMemory(pid_);
}
