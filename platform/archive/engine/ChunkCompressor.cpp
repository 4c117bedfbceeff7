#include "ChunkCompressor.h"

#include <libdeflate.h>

#include <cstring>
#include <new>

#include "archive/ArchiveError.h"

namespace archive {

ChunkCompressor::ChunkCompressor()
{
    whole_ = libdeflate_alloc_compressor(kLevel);
    if (!whole_)
        throw std::bad_alloc();
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        libdeflate_free_compressor(whole_);
        throw std::bad_alloc();
    }
}

ChunkCompressor::~ChunkCompressor()
{
    deflateEnd(&stream_);
    libdeflate_free_compressor(whole_);
}

uint64_t ChunkCompressor::compressWhole(const unsigned char* data, uint64_t size, std::vector<unsigned char>& out)
{
    if (size < 2)
        return 0;
    if (out.size() < size)
        out.resize(size);
    // Room for one byte less than the input: what does not fit is better stored.
    return libdeflate_deflate_compress(whole_, data, size, out.data(), size - 1);
}

uint64_t ChunkCompressor::compressChunk(const unsigned char* dictionary, uint64_t dictionarySize,
                                        const unsigned char* data, uint64_t size, bool last,
                                        std::vector<unsigned char>& out)
{
    deflateReset(&stream_);
    // A run of zeros (a hole of a sparse file, padding) needs no match search: run-length
    // encoding gives the same output many times faster.
    const bool zeros = size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
    if (zeros != runLength_) {
        if (deflateParams(&stream_, kLevel, zeros ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK)
            throw ArchiveError("deflate refused its parameters");
        runLength_ = zeros;
    }
    if (dictionarySize > 0 &&
        deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(dictionarySize)) != Z_OK)
        throw ArchiveError("deflate refused its dictionary");
    // A sync flush ends a chunk on a byte boundary; a few bytes beyond the bound cover it.
    const uint64_t bound = deflateBound(&stream_, static_cast<uLong>(size)) + 64;
    if (out.size() < bound)
        out.resize(bound);
    stream_.next_in = const_cast<unsigned char*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
    if ((last && result != Z_STREAM_END) || (!last && result != Z_OK) || stream_.avail_in != 0)
        throw ArchiveError("deflate failed on a chunk (" + std::to_string(result) + ")");
    return bound - stream_.avail_out;
}

} // namespace archive
