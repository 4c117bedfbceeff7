#include "q7wire/MeshBlock.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace q7wire {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

size_t pageSize()
{
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

size_t roundToPages(size_t bytes)
{
    const size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Freed mapped blocks by length, with how much of each is resident.
class FreedBlocks {
public:
    struct Entry {
        std::byte* data;
        size_t resident;
    };

    // The smallest kept block of at least `mapped` bytes and at most twice that (a larger one is
    // left for a larger mesh), cut down to `mapped`.
    bool take(size_t mapped, std::byte*& data, size_t& resident)
    {
        std::lock_guard lock(mutex_);
        const auto it = blocks_.lower_bound(mapped);
        if (it == blocks_.end() || it->first > 2 * mapped)
            return false;
        const size_t length = it->first;
        data = it->second.data;
        resident = std::min(it->second.resident, mapped);
        blocks_.erase(it);
        cached_ -= length;
        if (length > mapped)
            ::munmap(data + mapped, length - mapped);
        inUse_ += mapped;
        return true;
    }

    void mapped(size_t length)
    {
        std::lock_guard lock(mutex_);
        inUse_ += length;
    }

    // Keeps the block while the kept blocks stay within the blocks in use; gives back the largest
    // kept blocks first when a shrinking scene leaves too much of it.
    void release(std::byte* data, size_t length, size_t resident)
    {
        std::vector<std::pair<std::byte*, size_t>> unmap;
        {
            std::lock_guard lock(mutex_);
            inUse_ -= length;
            if (cached_ + length <= std::min(inUse_, MeshBlock::kMaxCachedBytes)) {
                blocks_.emplace(length, Entry{data, resident});
                cached_ += length;
            } else {
                unmap.emplace_back(data, length);
            }
            while (cached_ > inUse_ && !blocks_.empty()) {
                const auto largest = std::prev(blocks_.end());
                unmap.emplace_back(largest->second.data, largest->first);
                cached_ -= largest->first;
                blocks_.erase(largest);
            }
        }
        // Outside the lock: giving pages back takes a while, and other threads may want blocks.
        for (const auto& [block, bytes] : unmap)
            ::munmap(block, bytes);
    }

    size_t cached() const
    {
        std::lock_guard lock(mutex_);
        return cached_;
    }
    size_t inUse() const
    {
        std::lock_guard lock(mutex_);
        return inUse_;
    }

private:
    mutable std::mutex mutex_;
    // guarded by mutex_
    std::multimap<size_t, Entry> blocks_;
    size_t cached_ = 0;
    size_t inUse_ = 0;
};

// Never destroyed: blocks may be freed by static destructors at exit.
FreedBlocks& freedBlocks()
{
    static FreedBlocks* blocks = new FreedBlocks;
    return *blocks;
}

} // namespace

std::shared_ptr<MeshBlock> MeshBlock::allocate(size_t bytes)
{
    if (bytes < kMappedMinimum) {
        auto* data = static_cast<std::byte*>(::operator new(bytes ? bytes : 1));
        return std::shared_ptr<MeshBlock>(new MeshBlock(data, bytes, 0, bytes));
    }
    const size_t mapped = roundToPages(bytes);
    std::byte* data = nullptr;
    size_t resident = 0;
    if (!freedBlocks().take(mapped, data, resident)) {
        void* block = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        data = static_cast<std::byte*>(block);
        freedBlocks().mapped(mapped);
    }
    try {
        return std::shared_ptr<MeshBlock>(new MeshBlock(data, bytes, mapped, resident));
    } catch (...) {
        freedBlocks().release(data, mapped, resident);
        throw;
    }
}

MeshBlock::~MeshBlock()
{
    if (mapped_ == 0)
        ::operator delete(data_);
    else
        freedBlocks().release(data_, mapped_, resident_);
}

void MeshBlock::prepare(size_t offset, size_t bytes)
{
    if (mapped_ == 0 || offset + bytes <= resident_)
        return;
    // Only what is not resident yet, from a page boundary; on kernels without MADV_POPULATE_WRITE
    // the pages fault in as they are written.
    const size_t begin = std::max(offset, resident_) / pageSize() * pageSize();
    const size_t end = std::min(roundToPages(offset + bytes), mapped_);
    // Only a prefix is tracked: blocks are filled front to back.
    if (::madvise(data_ + begin, end - begin, MADV_POPULATE_WRITE) == 0 && begin <= resident_)
        resident_ = end;
}

size_t MeshBlock::cachedBytes()
{
    return freedBlocks().cached();
}

size_t MeshBlock::mappedBytesInUse()
{
    return freedBlocks().inUse();
}

} // namespace q7wire
