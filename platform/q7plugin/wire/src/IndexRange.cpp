#include "q7wire/IndexRange.h"

#include <limits>

namespace q7wire {

bool indicesBelow(const int32_t* indices, size_t count, uint32_t vertexCount)
{
    if (count == 0)
        return true;
    if (vertexCount == 0)
        return false;
    if (vertexCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        for (size_t i = 0; i < count; ++i)
            if (static_cast<uint32_t>(indices[i]) >= vertexCount)
                return false;
        return true;
    }
    // An index i is in range when neither i nor last - i has the top bit set (both taken as
    // unsigned, so nothing overflows). One OR per index and no branch: the compiler makes it
    // vector code (this file is built with vectorisation on).
    const uint32_t last = vertexCount - 1;
    uint32_t bits = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<uint32_t>(indices[i]);
        bits |= index | (last - index);
    }
    return (bits >> 31) == 0;
}

} // namespace q7wire
