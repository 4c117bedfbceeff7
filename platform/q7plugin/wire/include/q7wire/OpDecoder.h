// Reads what OpEncoder wrote. Every length is checked against what is left and every index against
// its vertex count; any fault throws WireError with a message naming it.
#pragma once

#include "q7wire/BoundedReader.h"
#include "q7wire/SceneOps.h"

#include <vector>

namespace q7wire {

MaterialState decodeMaterial(BoundedReader& in);
Op decodeOp(BoundedReader& in);
std::vector<Op> decodeOps(BoundedReader& in);
// Consumes the whole payload; bytes left over are an error.
Batch decodeBatch(BoundedReader& in);

} // namespace q7wire
