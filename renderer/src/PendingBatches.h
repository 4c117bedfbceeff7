// The batches of one mesh stream while they arrive: per session, the operations received since
// its last commit and the node still open. Belongs to one connection thread.
#pragma once

#include "q7wire/SceneOps.h"

#include <map>
#include <optional>
#include <vector>

namespace v7ireduz {

class PendingBatches {
public:
    // Pieces out of order (a mesh outside a node, an end without a begin) are logged and skipped.
    void add(uint64_t session, q7wire::StreamOp op);
    // Everything complete for the session; a node still open stays for the next batch.
    std::vector<q7wire::Op> take(uint64_t session);

private:
    struct Pending {
        std::vector<q7wire::Op> ops;
        std::optional<q7wire::NodeOp> open;
    };
    std::map<uint64_t, Pending> sessions_;
};

} // namespace v7ireduz
