// Memory for the arrays of one received mesh, in one block; large blocks get their pages at once.
#pragma once

#include <cstddef>
#include <memory>

namespace q7wire {

std::shared_ptr<void> allocateMeshBlock(size_t bytes);

} // namespace q7wire
