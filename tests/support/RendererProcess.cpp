/*
 * Starts the renderer with posix_spawn, optionally under prlimit, with stdout and stderr appended
 * to the log file and a pipe on fd 3 through which it reports listening. The constructor waits for
 * that one byte or kills the child. Each control request opens a fresh loopback connection, passes
 * the greeting with the user secret, sends one request frame and reads one reply. kill and running
 * reap the child and set pid_ to -1.
 */
#include "RendererProcess.h"

#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/UserSecret.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace q7test {

namespace {

// Bounds both the wait for readiness and each control request.
constexpr std::chrono::milliseconds kTimeout{10000};

// Throws when connecting, greeting or framing fails, or when the greeting's code is missing or not
// zero. The same timeout bounds the connect, the socket reads and the greeting's deadline.
nlohmann::json ask(uint16_t port, const nlohmann::json& request, std::chrono::milliseconds timeout)
{
    q7wire::Socket socket = q7wire::Socket::connect("127.0.0.1", port, timeout);
    q7wire::SocketSource source(socket, timeout, 4096);
    const nlohmann::json greeting = q7wire::greetRenderer(socket, source, {{"role", "control"}, {"token", "test"}},
                                                          userSecret(), std::chrono::steady_clock::now() + timeout);
    if (greeting.value("code", -1) != 0)
        throw std::runtime_error("the renderer refused the greeting: " + greeting.dump());
    q7wire::sendJsonFrame(socket, q7wire::FrameType::Request, request, timeout);
    return q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
}

} // namespace

std::string userSecret()
{
    return q7wire::loadUserSecret(q7wire::userSecretFile());
}

std::filesystem::path rendererExecutable()
{
    return V7IREDUZ_EXECUTABLE;
}

// Any std::exception, a refused connection included, turns into no value.
std::optional<nlohmann::json> requestOnPort(uint16_t port, const nlohmann::json& request, std::chrono::milliseconds timeout)
{
    try {
        return ask(port, request, timeout);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

RendererProcess::RendererProcess(Setup setup) : setup_(std::move(setup))
{
    // The renderer and this process must find the same secret, and never the real user's.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); !config || !*config)
        ::setenv("XDG_CONFIG_HOME", (setup_.dataDir.parent_path() / "config").c_str(), 1);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // The write end is moved to a descriptor of 10 or more, so it is never 3 itself nor one of the
    // standard descriptors the spawn actions reopen. The dup2 onto 3 clears close-on-exec for fd 3
    // in the child only.
    const int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);

    std::vector<std::string> args;
    // With a limit, prlimit runs first and starts the renderer with soft and hard RLIMIT_NOFILE
    // both set; example: 64 gives --nofile=64:64.
    if (setup_.openFileLimit > 0) {
        const std::string limit = std::to_string(setup_.openFileLimit);
        args = {"/usr/bin/prlimit", "--nofile=" + limit + ":" + limit, "--"};
    }
    const std::vector<std::string> renderer = {rendererExecutable().string(), "--port", std::to_string(setup_.port),
                                     "--ready-fd", "3", "--data-dir", setup_.dataDir.string()};
    args.insert(args.end(), renderer.begin(), renderer.end());
    args.insert(args.end(), setup_.args.begin(), setup_.args.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in order: stdin from /dev/null, fd 2 opened on the log (appended, created
    // 0644), fd 1 made a copy of 2, then the ready pipe onto 3.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, setup_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    const int err = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (err != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    // This process closed its own write end, so if the renderer exits before writing, read returns
    // 0 and ready is false without waiting the full 10 s.
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    const bool ready = ::poll(&p, 1, static_cast<int>(kTimeout.count())) == 1 && ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    if (!ready) {
        // The child is killed and reaped before throwing, and its log goes into the message.
        kill();
        throw std::runtime_error("the renderer did not listen:\n" + log());
    }
}

RendererProcess::~RendererProcess()
{
    if (pid_ <= 0)
        return;
    kill();
}

nlohmann::json RendererProcess::request(const nlohmann::json& request) const
{
    return ask(setup_.port, request, kTimeout);
}

nlohmann::json RendererProcess::dump() const
{
    // at throws when the reply has no "dump" member.
    return request({{"request", "dump"}}).at("dump");
}

void RendererProcess::set(const nlohmann::json& values) const
{
    const auto reply = request({{"request", "set"}, {"values", values}});
    // A reply without a code counts as a failure.
    if (reply.value("code", -1) != 0)
        throw std::runtime_error("set failed: " + reply.dump());
}

std::string RendererProcess::log() const
{
    // Reads the whole log; the result is empty when the file does not exist.
    std::ifstream in(setup_.logFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RendererProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Cleared so a second kill or the destructor does not signal a reaped pid that the system may
    // have reused.
    pid_ = -1;
}

bool RendererProcess::running()
{
    if (pid_ <= 0)
        return false;
    // A WNOHANG reap that returns the pid means the child has exited. It is reaped here, and pid_
    // is cleared so later kill calls skip it.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

} // namespace q7test
