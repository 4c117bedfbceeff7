// A buffered reader over a socket. Large reads go straight into the caller's memory, so a mesh
// array is copied once, from the kernel into its final place.
#pragma once

#include "q7wire/ByteSource.h"
#include "q7wire/Socket.h"

#include <chrono>
#include <memory>
#include <optional>

namespace q7wire {

class SocketSource final : public ByteSource {
public:
    // `timeout` bounds each wait for more bytes.
    SocketSource(Socket& socket, Timeout timeout, size_t bufferSize = 256 * 1024);
    // Every wait ends at `deadline` at the latest: one bound for a whole exchange.
    SocketSource(Socket& socket, std::chrono::steady_clock::time_point deadline, size_t bufferSize = 256 * 1024);

    // From now on each wait is bounded by `timeout` instead (a deadline no longer applies).
    void boundEachWait(Timeout timeout);

    // Throws SocketError(Closed) when the stream ends before `size` bytes.
    void read(void* out, size_t size) override;
    // False when the stream ended cleanly before the first byte. `firstByte` bounds the wait for
    // the first byte; the rest comes within the source's own bound.
    bool readOrEnd(void* out, size_t size, Timeout firstByte);

private:
    bool fill(Timeout timeout);
    Timeout waitBound() const;
    Socket& socket_;
    Timeout timeout_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    size_t bufferSize_;
    std::unique_ptr<std::byte[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace q7wire
