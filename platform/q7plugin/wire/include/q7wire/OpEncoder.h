// Writes batches and operation lists in the wire encoding (docs/renderer.md, "Batch payload").
#pragma once

#include "q7wire/ScatterBuffer.h"
#include "q7wire/SceneOps.h"

#include <vector>

namespace q7wire {

void encodeMaterial(ScatterBuffer& out, const MaterialState& material);
void encodeOp(ScatterBuffer& out, const Op& op);
void encodeOps(ScatterBuffer& out, const std::vector<Op>& ops);
// The payload of a Batch frame; large arrays stay referenced in `batch`.
void encodeBatch(ScatterBuffer& out, const Batch& batch);

} // namespace q7wire
