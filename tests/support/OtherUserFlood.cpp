/*
 * Forks a child that drops to uid and gid kUser and then keeps count loopback connections to a
 * port open. The parent counts those connections through an atomic placed in shared anonymous
 * memory. The constructor waits on a close-on-exec pipe: the child either closes it after
 * switching user or writes why it could not. The destructor kills and reaps the child and unmaps
 * the counter.
 */
#include "OtherUserFlood.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace q7test {

namespace {

// Keeps `count` connections to the port, each made again as soon as it ends: one thread polling
// them all, so that the forked child starts no threads.
[[noreturn]] void connectAgainAndAgain(uint16_t port, int count, std::atomic<uint64_t>& connections)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each slot starts with fd -1, so the first pass opens a socket for every slot.
    std::vector<pollfd> ends(static_cast<size_t>(count), pollfd{-1, 0, 0});
    for (;;) {
        for (pollfd& end : ends) {
            // A live socket whose poll reported nothing is left as it is; any event sends it to
            // the checks below.
            if (end.fd >= 0 && end.revents == 0)
                continue;
            int error = 0;
            socklen_t size = sizeof error;
            // A slot still waiting on its nonblocking connect (events POLLOUT) that became
            // writable with SO_ERROR zero has connected. It is counted once and then watched for
            // POLLIN, so the next event on it, data or a hangup, has it closed and made again.
            if (end.fd >= 0 && end.events == POLLOUT && ::getsockopt(end.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                error == 0) {
                ++connections;
                end.events = POLLIN;
                end.revents = 0;
                continue;
            }
            // Ended, failed, or never made: made again.
            if (end.fd >= 0)
                ::close(end.fd);
            // A nonblocking connect usually fails at once with EINPROGRESS and the slot waits for
            // POLLOUT; a zero return is counted straight away.
            end.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            end.events = POLLOUT;
            end.revents = 0;
            if (end.fd >= 0 && ::connect(end.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                ++connections;
                end.events = POLLIN;
            }
        }
        ::poll(ends.data(), ends.size(), 10);
    }
}

} // namespace

OtherUserFlood::OtherUserFlood(uint16_t port, int count)
{
    // Anonymous MAP_SHARED memory stays the same page across fork, so the child's increments are
    // seen by the parent.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        throw std::runtime_error(std::string("mmap: ") + std::strerror(errno));
    // The atomic is built in place in the shared page, and the destructor's munmap releases it.
    connections_ = new (shared) std::atomic<uint64_t>(0);
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        ::close(status[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come. A changed
        // parent id shows this case, and the child leaves.
        if (::getppid() != parent)
            ::_exit(1);
        const gid_t group = kUser;
        // setgroups runs first, while still privileged, to drop supplementary groups. setgid must
        // come before setuid, because after setuid the process can no longer change its group.
        if (::setgroups(1, &group) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            const std::string reason = std::string("cannot switch to uid 65534: ") + std::strerror(errno);
            (void)!::write(status[1], reason.data(), reason.size());
            ::_exit(1);
        }
        ::close(status[1]);
        // Never returns: the child runs until the destructor's SIGKILL or its parent's death.
        connectAgainAndAgain(port, count, *connections_);
    }
    ::close(status[1]);
    // The child closes its end once it runs as the other user, or writes why it cannot.
    pollfd p{status[0], POLLIN, 0};
    char reason[256] = {};
    // poll returns 1 either when the child wrote a reason or when it closed its end. A read of
    // zero bytes means it switched and leaves failure_ empty. The last byte of reason stays zero,
    // so the text stays terminated.
    if (::poll(&p, 1, 10000) != 1)
        failure_ = "the child did not start within 10 s";
    else if (const ssize_t n = ::read(status[0], reason, sizeof reason - 1); n > 0)
        failure_ = reason;
    ::close(status[0]);
}

OtherUserFlood::~OtherUserFlood()
{
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::munmap(connections_, sizeof(std::atomic<uint64_t>));
}

// Reads the shared counter every millisecond until it reaches count or the deadline passes.
bool OtherUserFlood::waitForConnections(uint64_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (connections() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace q7test
