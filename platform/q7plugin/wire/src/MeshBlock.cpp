#include "q7wire/MeshBlock.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace q7wire {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// Below this, rounding up to whole huge pages would waste too large a share.
constexpr size_t kHugeBlockMinimum = size_t{8} << 20;
} // namespace

std::shared_ptr<void> allocateMeshBlock(size_t bytes)
{
    if (bytes < kHugeBlockMinimum)
        return std::shared_ptr<void>(::operator new(bytes ? bytes : 1), [](void* p) { ::operator delete(p); });
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return std::shared_ptr<void>(block, [](void* p) { std::free(p); });
}

} // namespace q7wire
