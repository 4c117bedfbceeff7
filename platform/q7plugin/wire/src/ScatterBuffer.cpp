/*
 * Builds an outgoing message as a list of segments. Small pieces are copied into one owned storage
 * vector, while blocks of at least kReferenceThreshold bytes are only pointed to, so their memory
 * must outlive the send. segments() turns the list into iovec entries.
 */
#include "q7wire/ScatterBuffer.h"

#include <cstdint>

namespace q7wire {

void ScatterBuffer::append(const void* data, size_t size)
{
    if (size == 0)
        return;
    // Owned segments store an offset because resizing storage_ may move the data; only a
    // referenced block in between starts a new owned segment.
    if (segments_.empty() || !segments_.back().owned) {
        segments_.push_back({true, storage_.size(), nullptr, 0});
    }
    const size_t at = storage_.size();
    storage_.resize(at + size);
    std::memcpy(storage_.data() + at, data, size);
    segments_.back().size += size;
    size_ += size;
}

void ScatterBuffer::appendText(std::string_view text)
{
    appendValue(static_cast<uint32_t>(text.size()));
    append(text.data(), text.size());
}

void ScatterBuffer::appendBlock(const void* data, size_t size)
{
    if (size < kReferenceThreshold) {
        append(data, size);
        return;
    }
    segments_.push_back({false, 0, data, size});
    size_ += size;
}

void ScatterBuffer::clear()
{
    storage_.clear();
    segments_.clear();
    size_ = 0;
}

std::vector<iovec> ScatterBuffer::segments() const
{
    std::vector<iovec> out;
    out.reserve(segments_.size());
    for (const Segment& s : segments_) {
        const void* base = s.owned ? static_cast<const void*>(storage_.data() + s.offset) : s.data;
        out.push_back({const_cast<void*>(base), s.size});
    }
    return out;
}

} // namespace q7wire
