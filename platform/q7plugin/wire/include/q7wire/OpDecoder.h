// Reads what OpEncoder wrote. Every length is checked against what is left before anything is
// allocated for it, and every index against its vertex count; any fault throws WireError with a
// message naming it.
#pragma once

#include "q7wire/BoundedReader.h"
#include "q7wire/MeshBlock.h"
#include "q7wire/SceneOps.h"

#include <memory>
#include <vector>

namespace q7wire {

MaterialState decodeMaterial(BoundedReader& in);
// Whole operations only (Node, Duplicate, Delete).
Op decodeOp(BoundedReader& in);
std::vector<Op> decodeOps(BoundedReader& in);
// Lets the small meshes of one frame take their arrays from shared blocks: one allocation for many
// meshes instead of one each. A block is at most 64 KiB and never larger than the bytes the frame
// has brought so far (or the one mesh's arrays), so memory still follows what arrived. A block
// lives while any of its meshes does.
class SmallMeshBlocks {
public:
    // Meshes whose arrays take fewer bytes share blocks.
    static constexpr size_t kSmallMesh = 4096;
    static constexpr size_t kBlockBytes = size_t{64} << 10;

    explicit SmallMeshBlocks(uint64_t frameLength) : frameLength_(frameLength) {}
    // Room for `bytes` of arrays, owned by `owner`; null when they are too large (or empty) to share.
    // `remaining`: the frame's bytes still to read, these arrays included.
    std::byte* take(size_t bytes, uint64_t remaining, std::shared_ptr<MeshBlock>& owner);

private:
    uint64_t frameLength_;
    std::shared_ptr<MeshBlock> block_;
    size_t used_ = 0;
};

// Any operation, streamed pieces included; small meshes take their arrays from `shared` if given.
StreamOp decodeStreamOp(BoundedReader& in, SmallMeshBlocks* shared = nullptr);
// The payload of a Commit frame, consumed whole.
Commit decodeCommit(BoundedReader& in);

} // namespace q7wire
