// The compression engine: plans the entries, compresses them on worker threads in units of at most
// one chunk (batches of whole small files, or pieces of a larger one), and writes the units in plan
// order on the calling thread. At most twice as many units as workers are in memory at once, so
// memory follows threads × chunk size, never the input.
#pragma once

#include "archive/ZipEngine.h"

namespace archive {

class ZipPacker : public ZipEngine {
public:
    static constexpr uint64_t kDefaultChunkSize = 1ull << 20;

    void compress(const ZipJob& job) override;
};

} // namespace archive
