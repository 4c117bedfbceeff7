// Reads values from a source without ever going past the length its frame or file declared, and
// refuses lengths that could not fit in what is left before allocating anything for them.
#pragma once

#include "q7wire/ByteSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace q7wire {

class BoundedReader {
public:
    BoundedReader(ByteSource& source, uint64_t length) : source_(source), remaining_(length) {}

    template <typename T>
    T value(std::string_view what)
    {
        T v;
        bytes(&v, sizeof(T), what);
        return v;
    }
    std::string text(std::string_view what);
    void bytes(void* out, uint64_t size, std::string_view what);
    // Throws unless `size` bytes are left.
    void require(uint64_t size, std::string_view what) const;
    uint64_t remaining() const { return remaining_; }

private:
    ByteSource& source_;
    uint64_t remaining_;
};

} // namespace q7wire
