// Writes operations, streamed pieces and commits in the wire encoding (docs/renderer.md,
// "Connections and frames"). Large arrays are referenced, not copied: they must outlive the
// buffer's use.
#pragma once

#include "q7wire/ScatterBuffer.h"
#include "q7wire/SceneOps.h"

#include <vector>

namespace q7wire {

void encodeMaterial(ScatterBuffer& out, const MaterialState& material);
void encodeOp(ScatterBuffer& out, const Op& op);
// A count, then the operations (the payload of a model file).
void encodeOps(ScatterBuffer& out, const std::vector<Op>& ops);
void encodeNodeBegin(ScatterBuffer& out, const NodeBeginOp& begin);
void encodeMesh(ScatterBuffer& out, const MeshView& mesh);
void encodeNodeEnd(ScatterBuffer& out);
void encodeCommit(ScatterBuffer& out, const Commit& commit);

} // namespace q7wire
