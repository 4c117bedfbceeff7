// Mesh memory: a freed large block serves the next mesh of about its size with the pages it has,
// and the freed blocks kept never outgrow the blocks in use.
#include "q7wire/MeshBlock.h"

#include <cstring>
#include <gtest/gtest.h>

using q7wire::MeshBlock;

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Allocates and fills a block, as the decoder does.
std::shared_ptr<MeshBlock> filled(size_t bytes)
{
    auto block = MeshBlock::allocate(bytes);
    block->prepare(0, bytes);
    std::memset(block->data(), 0x5a, bytes);
    return block;
}

} // namespace

TEST(MeshBlock, AFreedBlockServesTheNextMeshOfItsSizeWithItsPages)
{
    const size_t cachedBefore = MeshBlock::cachedBytes();
    auto keeper = filled(8 * kMiB); // a scene still holding meshes
    auto first = filled(4 * kMiB);
    std::byte* const address = first->data();
    first.reset();
    EXPECT_EQ(MeshBlock::cachedBytes(), cachedBefore + 4 * kMiB);

    const auto again = MeshBlock::allocate(4 * kMiB - 100);
    EXPECT_EQ(again->data(), address);
    EXPECT_EQ(again->data()[123], std::byte{0x5a}) << "the pages were kept, not made anew";
    EXPECT_EQ(MeshBlock::cachedBytes(), cachedBefore);
}

TEST(MeshBlock, ABlockMoreThanTwiceTheSizeIsLeftForALargerMesh)
{
    auto keeper = filled(64 * kMiB);
    auto large = filled(16 * kMiB);
    std::byte* const address = large->data();
    large.reset();
    const size_t cached = MeshBlock::cachedBytes();

    const auto small = MeshBlock::allocate(2 * kMiB);
    EXPECT_NE(small->data(), address);
    EXPECT_EQ(MeshBlock::cachedBytes(), cached);

    // Up to twice the size is taken, and cut down to what the mesh needs.
    const auto fitting = MeshBlock::allocate(9 * kMiB);
    EXPECT_EQ(fitting->data(), address);
    EXPECT_EQ(MeshBlock::cachedBytes(), cached - 16 * kMiB);
}

TEST(MeshBlock, KeptBlocksNeverOutgrowTheBlocksInUse)
{
    const size_t inUseBefore = MeshBlock::mappedBytesInUse();
    const size_t cachedBefore = MeshBlock::cachedBytes();
    {
        // A scene of four meshes replaced by a batch of the same four, then deleted.
        std::vector<std::shared_ptr<MeshBlock>> scene, batch;
        for (int i = 0; i < 4; ++i)
            scene.push_back(filled(3 * kMiB));
        for (int i = 0; i < 4; ++i)
            batch.push_back(filled(3 * kMiB));
        scene.clear();
        EXPECT_EQ(MeshBlock::cachedBytes(), cachedBefore + 12 * kMiB) << "the replaced meshes are kept";
        batch.resize(1);
        EXPECT_LE(MeshBlock::cachedBytes(), MeshBlock::mappedBytesInUse());
    }
    EXPECT_EQ(MeshBlock::mappedBytesInUse(), inUseBefore);
    EXPECT_LE(MeshBlock::cachedBytes(), std::max(cachedBefore, inUseBefore));
}

TEST(MeshBlock, SmallBlocksComeFromTheHeap)
{
    const size_t inUseBefore = MeshBlock::mappedBytesInUse();
    const auto block = filled(MeshBlock::kMappedMinimum - 1);
    EXPECT_EQ(block->size(), MeshBlock::kMappedMinimum - 1);
    EXPECT_EQ(MeshBlock::mappedBytesInUse(), inUseBefore);
}
