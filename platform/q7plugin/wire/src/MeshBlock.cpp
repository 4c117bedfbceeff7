#include "q7wire/MeshBlock.h"

#include <new>
#include <sys/mman.h>

namespace q7wire {

namespace {
// Blocks this large are mapped with their pages made at once, which is much cheaper than taking
// one fault per page while the socket fills them.
constexpr size_t kMappedBlockMinimum = size_t{1} << 20;
} // namespace

std::shared_ptr<void> allocateMeshBlock(size_t bytes)
{
    if (bytes < kMappedBlockMinimum)
        return std::shared_ptr<void>(::operator new(bytes ? bytes : 1), [](void* p) { ::operator delete(p); });
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return std::shared_ptr<void>(block, [bytes](void* p) { ::munmap(p, bytes); });
}

} // namespace q7wire
