// A TCP socket on the loopback interface, with every wait bounded by the caller's time-out.
// Writes never raise SIGPIPE: a peer that went away is a SocketError like any other.
#pragma once

#include "q7wire/SocketError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <sys/uio.h>
#include <vector>

namespace q7wire {

// No value: wait as long as it takes.
using Timeout = std::optional<std::chrono::milliseconds>;

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    // `host` must be an IPv4 loopback address (127.x.x.x) or "localhost".
    static Socket connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    static Socket listenLoopback(uint16_t port);
    static bool isLoopback(const std::string& host);
    Socket accept() const;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    uint16_t localPort() const;
    std::string peerName() const;
    uint16_t peerPort() const;

    void sendAll(const void* data, size_t size, Timeout timeout);
    // The time-out bounds each wait for progress, not the whole transfer.
    void sendAll(std::vector<iovec> segments, Timeout timeout);
    // Throws SocketError(Closed) when the peer ends the stream first.
    void recvExact(void* out, size_t size, Timeout timeout);
    // 0 at end of stream.
    size_t recvSome(void* out, size_t size, Timeout timeout);
    // True when the peer closed its end or the connection failed (never blocks).
    bool hungUp() const;
    void shutdown();
    void close();

private:
    void waitFor(short events, Timeout timeout, const char* what) const;
    int fd_ = -1;
};

} // namespace q7wire
