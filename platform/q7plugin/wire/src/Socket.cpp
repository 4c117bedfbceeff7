/*
 * Wraps a TCP descriptor for loopback IPv4 connections: connect and listenLoopback make sockets,
 * and accept yields connected ones. Every failure becomes a SocketError whose Kind separates
 * refusal, time-out, a closed peer and other errors. Optional time-outs are applied through poll
 * before each blocking step, and no time-out means wait without end.
 */
#include "q7wire/Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace q7wire {

namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

// No time-out gives -1, which makes poll wait without end; a value is clamped to 0 through 2^30 ms
// so that a negative or huge duration cannot overflow int.
int pollTimeout(Timeout timeout)
{
    if (!timeout)
        return -1;
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, 1 << 30));
}

in_addr loopbackAddress(const std::string& host)
{
    in_addr address{};
    if (host == "localhost")
        address.s_addr = htonl(INADDR_LOOPBACK);
    else if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        throw SocketError(SocketError::Kind::Failed, fmt::format("\"{}\" is not an IPv4 address", host));
    if ((ntohl(address.s_addr) >> 24) != 127)
        throw SocketError(SocketError::Kind::Failed, fmt::format("\"{}\" is not a loopback address", host));
    return address;
}

// Turns off Nagle's algorithm so that small frames go out at once instead of waiting to be merged.
void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        // Releases this socket's own descriptor before taking the other's, and leaves the other at
        // -1 so it no longer owns it.
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Socket Socket::connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = loopbackAddress(host);
    // The socket is non-blocking while connecting so that the wait is bounded by timeout.
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.valid())
        throw SocketError(SocketError::Kind::Failed, "socket: " + errnoText(errno));
    if (::connect(s.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ECONNREFUSED)
            throw SocketError(SocketError::Kind::Refused, fmt::format("nothing listens on {}:{}", host, port));
        if (errno != EINPROGRESS)
            throw SocketError(SocketError::Kind::Failed, "connect: " + errnoText(errno));
        // EINPROGRESS means the attempt goes on in the background: writability signals that it
        // ended, and SO_ERROR tells whether it succeeded.
        s.waitFor(POLLOUT, timeout, "connect");
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s.fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == ECONNREFUSED)
            throw SocketError(SocketError::Kind::Refused, fmt::format("nothing listens on {}:{}", host, port));
        if (err != 0)
            throw SocketError(SocketError::Kind::Failed, "connect: " + errnoText(err));
    }
    // Back to blocking: waits go through poll with their own time-outs.
    ::fcntl(s.fd_, F_SETFL, ::fcntl(s.fd_, F_GETFL) & ~O_NONBLOCK);
    setNoDelay(s.fd_);
    return s;
}

bool Socket::isLoopback(const std::string& host)
{
    try {
        loopbackAddress(host);
        return true;
    } catch (const SocketError&) {
        return false;
    }
}

Socket Socket::listenLoopback(uint16_t port)
{
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid())
        throw SocketError(SocketError::Kind::Failed, "socket: " + errnoText(errno));
    const int one = 1;
    ::setsockopt(s.fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw SocketError(SocketError::Kind::Failed, fmt::format("cannot listen on 127.0.0.1:{}: {}", port, errnoText(errno)));
    if (::listen(s.fd_, SOMAXCONN) != 0)
        throw SocketError(SocketError::Kind::Failed, "listen: " + errnoText(errno));
    return s;
}

Socket Socket::accept() const
{
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            setNoDelay(fd);
            return Socket(fd);
        }
        // EINTR and ECONNABORTED, a connection dropped before it was accepted, are retried.
        if (errno != EINTR && errno != ECONNABORTED)
            throw SocketError(SocketError::Kind::Failed, "accept: " + errnoText(errno));
    }
}

uint16_t Socket::localPort() const
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &len);
    return ntohs(address.sin_port);
}

std::string Socket::peerName() const
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &len) != 0)
        return "?";
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return fmt::format("{}:{}", text, ntohs(address.sin_port));
}

uint16_t Socket::peerPort() const
{
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &len) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void Socket::waitFor(short events, Timeout timeout, const char* what) const
{
    // Each retry after EINTR starts the full time-out again.
    pollfd p{fd_, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, pollTimeout(timeout));
        if (n > 0)
            return;
        if (n == 0)
            throw SocketError(SocketError::Kind::TimedOut, fmt::format("{}: no answer within {} ms", what, timeout->count()));
        if (errno != EINTR)
            throw SocketError(SocketError::Kind::Failed, fmt::format("{}: {}", what, errnoText(errno)));
    }
}

void Socket::sendAll(const void* data, size_t size, Timeout timeout)
{
    sendAll(std::vector<iovec>{{const_cast<void*>(data), size}}, timeout);
}

// Takes segments by value because it advances iov_base and iov_len in place as bytes go out.
void Socket::sendAll(std::vector<iovec> segments, Timeout timeout)
{
    size_t first = 0;
    while (first < segments.size()) {
        if (segments[first].iov_len == 0) {
            ++first;
            continue;
        }
        msghdr message{};
        message.msg_iov = segments.data() + first;
        // sendmsg takes at most IOV_MAX entries; the rest follow in later rounds.
        message.msg_iovlen = std::min<size_t>(segments.size() - first, IOV_MAX);
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE. MSG_DONTWAIT makes a
        // full send buffer return EAGAIN, so the wait goes through waitFor with its time-out.
        const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waitFor(POLLOUT, timeout, "send");
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno == EPIPE || errno == ECONNRESET)
                throw SocketError(SocketError::Kind::Closed, "send: the peer closed the connection");
            throw SocketError(SocketError::Kind::Failed, "send: " + errnoText(errno));
        }
        // Spreads the sent count over the segments: with lengths 10 and 20 and 15 bytes sent, the
        // first is emptied and the second moves on 5 bytes, leaving 15.
        size_t sent = static_cast<size_t>(n);
        while (sent > 0 && first < segments.size()) {
            iovec& s = segments[first];
            const size_t take = std::min(sent, s.iov_len);
            s.iov_base = static_cast<char*>(s.iov_base) + take;
            s.iov_len -= take;
            sent -= take;
            if (s.iov_len == 0)
                ++first;
        }
    }
}

size_t Socket::recvSome(void* out, size_t size, Timeout timeout)
{
    for (;;) {
        // With a time-out it polls first and then reads without blocking, and EAGAIN goes back to
        // polling; without one, recv blocks.
        if (timeout)
            waitFor(POLLIN, timeout, "receive");
        const ssize_t n = ::recv(fd_, out, size, timeout ? MSG_DONTWAIT : 0);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        // A reset reads as 0, like an orderly close.
        if (errno == ECONNRESET)
            return 0;
        throw SocketError(SocketError::Kind::Failed, "receive: " + errnoText(errno));
    }
}

void Socket::recvExact(void* out, size_t size, Timeout timeout)
{
    auto* at = static_cast<std::byte*>(out);
    // Without a time-out the kernel may fill the whole range before waking the reader.
    while (size > 0 && !timeout) {
        const ssize_t n = ::recv(fd_, at, size, MSG_WAITALL);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            throw SocketError(SocketError::Kind::Closed, "the connection was closed");
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SocketError(SocketError::Kind::Failed, "receive: " + errnoText(errno));
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    // This loop is reached only with a time-out, since the loop above runs until size is zero.
    // Each piece has its own full time-out.
    while (size > 0) {
        const size_t n = recvSome(at, size, timeout);
        if (n == 0)
            throw SocketError(SocketError::Kind::Closed, "the connection was closed");
        at += n;
        size -= n;
    }
}

// Polls without waiting. It is true for a closed descriptor, a hang-up or a pending error, and
// false when nothing is pending or only data is readable.
bool Socket::hungUp() const
{
    if (fd_ < 0)
        return true;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Ends both directions but keeps the descriptor, unlike close.
void Socket::shutdown()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void Socket::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

} // namespace q7wire
