// Memory for the arrays of one received mesh, in one block; large blocks get their pages a step
// at a time, as the bytes for them arrive.
#pragma once

#include <cstddef>
#include <memory>

namespace q7wire {

// Address space for `bytes`; the memory itself is made by prepareMeshBlock or on first write.
std::shared_ptr<void> allocateMeshBlock(size_t bytes);
// Makes the pages of [at, at + bytes) of a block at once, just before they are filled.
void prepareMeshBlock(void* at, size_t bytes);

} // namespace q7wire
