#include "q7wire/MeshBlock.h"

#include <cstdint>
#include <new>
#include <unistd.h>
#include <sys/mman.h>

namespace q7wire {

namespace {
// Blocks this large are mapped; their pages are made a step at a time, just before the bytes for
// them arrive (much cheaper than one fault per page), so a length that promises more than ever
// comes costs address space, not memory.
constexpr size_t kMappedBlockMinimum = size_t{1} << 20;
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif
} // namespace

std::shared_ptr<void> allocateMeshBlock(size_t bytes)
{
    if (bytes < kMappedBlockMinimum)
        return std::shared_ptr<void>(::operator new(bytes ? bytes : 1), [](void* p) { ::operator delete(p); });
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return std::shared_ptr<void>(block, [bytes](void* p) { ::munmap(p, bytes); });
}

} // namespace q7wire

namespace q7wire {

void prepareMeshBlock(void* at, size_t bytes)
{
    if (bytes < kMappedBlockMinimum)
        return;
    // Page-aligned start; on kernels without MADV_POPULATE_WRITE the pages fault in as written.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(at) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(begin), reinterpret_cast<uintptr_t>(at) + bytes - begin, MADV_POPULATE_WRITE);
}

} // namespace q7wire
