// One worker's compressors, made once and reused for every unit it packs: libdeflate for whole
// files and for the pieces of a larger one, each piece a complete stream made joinable (its final
// flag taken away, a byte boundary after it), so the pieces join into one deflate stream; zlib's
// run-length encoding for a piece of zeros. Used by one thread.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

#include "DeflateJoin.h"

struct libdeflate_compressor;

namespace archive {

class ChunkCompressor {
public:
    static constexpr int kLevel = 6;

    ChunkCompressor();
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    // A whole entry into out (room for size - 1 bytes); returns the compressed size, or 0 when
    // deflate does not make it smaller.
    uint64_t compressWhole(const unsigned char* data, uint64_t size, unsigned char* out);
    // One piece of a larger entry into out (room for pieceBound (size) bytes); the last piece ends
    // the stream. Returns the compressed size.
    uint64_t compressPiece(const unsigned char* data, uint64_t size, bool last, unsigned char* out);
    uint64_t pieceBound(uint64_t size);

private:
    libdeflate_compressor* deflate_ = nullptr;
    z_stream zeros_ {};
    DeflateJoin join_;
};

} // namespace archive
