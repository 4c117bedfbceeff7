// Bytes already in memory (a file read whole), as a source for the decoders.
#pragma once

#include "q7wire/ByteSource.h"

namespace q7wire {

class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, size_t size) : data_(static_cast<const std::byte*>(data)), size_(size) {}
    void read(void* out, size_t size) override;
    size_t remaining() const { return size_ - position_; }

private:
    const std::byte* data_;
    size_t size_;
    size_t position_ = 0;
};

} // namespace q7wire
