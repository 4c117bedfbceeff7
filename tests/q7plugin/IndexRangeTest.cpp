// The index check both ends of the stream make: every index names one of the mesh's vertices.
#include "q7wire/IndexRange.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(IndexRange, EveryIndexMustNameAVertex)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        std::vector<int32_t> indices;
        uint32_t vertexCount;
        bool inRange;
    };
    // The check is true when every index is at least 0 and below vertexCount, so no indices pass
    // even with zero vertices. Once the count exceeds INT32_MAX, no int32 index can reach it, and
    // only negatives fail.
    const Case cases[] = {
        {"no indices", {}, 0, true},
        {"indices without vertices", {0, 0, 0}, 0, false},
        {"the last vertex", {0, 1, 2}, 3, true},
        {"one past the last", {0, 1, 3}, 3, false},
        {"negative", {0, -1, 2}, 3, false},
        {"the most negative", {kMin, 0, 1}, 3, false},
        {"the largest index of the largest count", {0, kMax - 1, 1}, uint32_t(kMax), true},
        {"the largest index past that count", {0, kMax, 1}, uint32_t(kMax), false},
        {"counts beyond what an index can name", {0, kMax, 1}, uint32_t(kMax) + 10, true},
        {"negative against such a count", {0, -1, 1}, uint32_t(kMax) + 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(q7wire::indicesBelow(c.indices.data(), c.indices.size(), c.vertexCount), c.inRange) << c.name;

    // A long array, with one bad index at each place a vector loop could miss it.
    std::vector<int32_t> indices(1003);
    // Indices run 0 to 499 twice and then 0, 1, 2, all in range for 500 vertices.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int32_t>(i % 500);
    EXPECT_TRUE(q7wire::indicesBelow(indices.data(), indices.size(), 500));
    // 7 and 8 lie on either side of the first multiple of 8. 1003 is 125 blocks of 8 plus 3, so
    // 1002 falls in the remainder; 0 and 515 are the first and a middle position.
    for (const size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{515}, size_t{1002}}) {
        std::vector<int32_t> damaged = indices;
        // 500 equals the vertex count, one past the last valid index.
        damaged[at] = 500;
        EXPECT_FALSE(q7wire::indicesBelow(damaged.data(), damaged.size(), 500)) << "bad index at " << at;
    }
}
