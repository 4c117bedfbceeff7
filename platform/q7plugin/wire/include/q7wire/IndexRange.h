// The check every mesh's indices pass, on both sides of the stream: each index names one of the
// mesh's vertices. It reads every index once, so it is written to run at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace q7wire {

// True when every one of `count` indices lies in 0 .. vertexCount - 1.
bool indicesBelow(const int32_t* indices, size_t count, uint32_t vertexCount);

} // namespace q7wire
