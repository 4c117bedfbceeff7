// Memory for the arrays of one received mesh, in one block. Large blocks are mapped and get their
// pages a step at a time, just before the bytes for them arrive, so a length that promises more
// than ever comes costs address space, not memory.
//
// New pages are expensive (on a virtual machine tens of microseconds each, far more than the
// bytes they carry take to arrive), and a re-sync replaces every mesh of a node with one of the
// same size. So a large block that is freed is kept, with its pages, for the next mesh of about
// its size: the freed blocks kept never hold more memory than the large blocks in use (nor more
// than kMaxCachedBytes), so a scene that shrinks gives its memory back.
// Thread-safe: blocks are made and freed on any thread.
#pragma once

#include <cstddef>
#include <memory>

namespace q7wire {

class MeshBlock {
public:
    // Blocks from this size on are mapped and kept for reuse when freed.
    static constexpr size_t kMappedMinimum = size_t{1} << 20;
    static constexpr size_t kMaxCachedBytes = size_t{4} << 30;

    // A block of at least `bytes`; its memory is made by prepare, or on first write.
    static std::shared_ptr<MeshBlock> allocate(size_t bytes);
    ~MeshBlock();
    MeshBlock(const MeshBlock&) = delete;
    MeshBlock& operator=(const MeshBlock&) = delete;

    std::byte* data() const { return data_; }
    size_t size() const { return size_; }
    // Makes the pages of [offset, offset + bytes) at once, just before they are filled; pages a
    // reused block already has are left as they are. Not thread-safe: the block's one writer calls it.
    void prepare(size_t offset, size_t bytes);
    // Bytes from the start that can be filled without making new pages first: the pages a reused
    // block already has; a heap block whole (its pages come as the bytes are written).
    size_t preparedBytes() const { return mapped_ == 0 ? size_ : resident_; }

    // Bytes of freed blocks kept for reuse in this process, and of mapped blocks in use.
    static size_t cachedBytes();
    static size_t mappedBytesInUse();

private:
    MeshBlock(std::byte* data, size_t size, size_t mapped, size_t resident)
        : data_(data), size_(size), mapped_(mapped), resident_(resident)
    {
    }

    std::byte* data_;
    size_t size_;
    size_t mapped_;   // the mapping's length (page multiple), 0 for a heap block
    size_t resident_; // bytes from the start whose pages are known to be made
};

} // namespace q7wire
