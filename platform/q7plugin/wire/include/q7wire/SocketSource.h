// A buffered reader over a socket. Large reads go straight into the caller's memory, so a mesh
// array is copied once, from the kernel into its final place.
#pragma once

#include "q7wire/ByteSource.h"
#include "q7wire/Socket.h"

#include <memory>

namespace q7wire {

class SocketSource final : public ByteSource {
public:
    SocketSource(Socket& socket, Timeout timeout, size_t bufferSize = 256 * 1024);

    // Throws SocketError(Closed) when the stream ends before `size` bytes.
    void read(void* out, size_t size) override;
    // False when the stream ended cleanly before the first byte.
    bool readOrEnd(void* out, size_t size);

private:
    bool fill();
    Socket& socket_;
    Timeout timeout_;
    size_t bufferSize_;
    std::unique_ptr<std::byte[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace q7wire
