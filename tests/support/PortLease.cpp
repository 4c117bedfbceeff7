#include "PortLease.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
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

} // namespace

PortLease::PortLease()
{
    const auto dir = std::filesystem::temp_directory_path() / "q7-test-ports";
    std::filesystem::create_directories(dir);
    const unsigned start = static_cast<unsigned>(::getpid()) * 7919u % kCount;
    for (unsigned i = 0; i < kCount; ++i) {
        const auto port = static_cast<uint16_t>(kFirst + (start + i) % kCount);
        const std::string lock = (dir / ("port-" + std::to_string(port))).string();
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && bindable(port)) {
            port_ = port;
            lockFd_ = fd;
            return;
        }
        ::close(fd);
    }
    throw std::runtime_error("no free loopback port for the test");
}

PortLease::~PortLease()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

} // namespace q7test
