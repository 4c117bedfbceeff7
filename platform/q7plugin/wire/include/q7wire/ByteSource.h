// Where a decoder takes its bytes from: memory (MemorySource, files) or a socket (SocketSource).
#pragma once

#include <cstddef>
#include <cstdint>

namespace q7wire {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly `size` bytes; throws when the source ends first.
    virtual void read(void* out, size_t size) = 0;
};

} // namespace q7wire
