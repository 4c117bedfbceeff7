// Bytes to write as one sequence: small values are copied into owned storage, large arrays are
// referenced where they lie, so a batch reaches the socket or the file without a second copy.
// The referenced arrays must outlive the buffer's use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/uio.h>
#include <vector>

namespace q7wire {

class ScatterBuffer {
public:
    static constexpr size_t kReferenceThreshold = 4096;

    void append(const void* data, size_t size);
    template <typename T>
    void appendValue(const T& value)
    {
        append(&value, sizeof(T));
    }
    void appendText(std::string_view text);
    // Large blocks are referenced, small ones copied.
    void appendBlock(const void* data, size_t size);

    size_t size() const { return size_; }
    // Empties the buffer and keeps its storage for what comes next.
    void clear();
    // Valid until the next append.
    std::vector<iovec> segments() const;

private:
    struct Segment {
        bool owned;
        size_t offset; // into storage_ when owned
        const void* data;
        size_t size;
    };
    std::vector<std::byte> storage_;
    std::vector<Segment> segments_;
    size_t size_ = 0;
};

} // namespace q7wire
