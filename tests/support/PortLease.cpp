#include "PortLease.h"

#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace q7test {

namespace {

constexpr uint16_t kFirst = 20000;
constexpr uint16_t kCount = 10000; // below the kernel's ephemeral range

bool bindable(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The port's name in the abstract socket namespace, held by at most one socket on the machine:
// released when the socket closes or its process dies, and no file left anywhere.
int claim(uint16_t port)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "q7-test-port-" + std::to_string(port);
    name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

PortLease::PortLease()
{
    const unsigned start = static_cast<unsigned>(::getpid()) * 7919u % kCount;
    for (unsigned i = 0; i < kCount; ++i) {
        const auto port = static_cast<uint16_t>(kFirst + (start + i) % kCount);
        const int fd = claim(port);
        if (fd < 0)
            continue;
        if (bindable(port)) {
            port_ = port;
            claimFd_ = fd;
            return;
        }
        ::close(fd);
    }
    throw std::runtime_error("no free loopback port for the test");
}

PortLease::~PortLease()
{
    if (claimFd_ >= 0)
        ::close(claimFd_);
}

} // namespace q7test
