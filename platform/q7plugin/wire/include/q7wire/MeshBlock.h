// Memory for the arrays of one received mesh, in one block. Large blocks ask for huge pages, so
// filling them costs far fewer page faults.
#pragma once

#include <cstddef>
#include <memory>

namespace q7wire {

std::shared_ptr<void> allocateMeshBlock(size_t bytes);

} // namespace q7wire
