// Reads what OpEncoder wrote. Every length is checked against what is left before anything is
// allocated for it, and every index against its vertex count; any fault throws WireError with a
// message naming it.
#pragma once

#include "q7wire/BoundedReader.h"
#include "q7wire/SceneOps.h"

#include <vector>

namespace q7wire {

MaterialState decodeMaterial(BoundedReader& in);
// Whole operations only (Node, Duplicate, Delete).
Op decodeOp(BoundedReader& in);
std::vector<Op> decodeOps(BoundedReader& in);
// Any operation, streamed pieces included.
StreamOp decodeStreamOp(BoundedReader& in);
// The payload of a Commit frame, consumed whole.
Commit decodeCommit(BoundedReader& in);

} // namespace q7wire
