// Where a decoder takes its bytes from: memory (files) or a socket (frames).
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
