// One worker's compressors, made once and reused for every unit it packs: libdeflate for an entry
// that fits one unit, zlib for the chunks of a larger one (each chunk primed with the 32 KiB before
// it, so the chunks join into one deflate stream). Used by one thread.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

struct libdeflate_compressor;

namespace archive {

class ChunkCompressor {
public:
    static constexpr int kLevel = 6;
    static constexpr uint64_t kWindow = 32 * 1024;

    ChunkCompressor();
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    // A whole entry into out; returns the compressed size, or 0 when deflate does not make it smaller.
    uint64_t compressWhole(const unsigned char* data, uint64_t size, std::vector<unsigned char>& out);
    // One chunk of a larger entry: dictionary (up to 32 KiB that precede it), then the data; the
    // last chunk ends the stream. Returns the compressed size.
    uint64_t compressChunk(const unsigned char* dictionary, uint64_t dictionarySize, const unsigned char* data,
                           uint64_t size, bool last, std::vector<unsigned char>& out);

private:
    libdeflate_compressor* whole_ = nullptr;
    z_stream stream_ {};
    bool runLength_ = false;
};

} // namespace archive
