#include "ChunkCompressor.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "archive/ArchiveError.h"

namespace archive {

ChunkCompressor::ChunkCompressor()
{
    deflate_ = libdeflate_alloc_compressor(kLevel);
    if (!deflate_)
        throw std::bad_alloc();
    if (deflateInit2(&zeros_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK) {
        libdeflate_free_compressor(deflate_);
        throw std::bad_alloc();
    }
}

ChunkCompressor::~ChunkCompressor()
{
    deflateEnd(&zeros_);
    libdeflate_free_compressor(deflate_);
}

uint64_t ChunkCompressor::compressWhole(const unsigned char* data, uint64_t size, unsigned char* out)
{
    if (size < 2)
        return 0;
    // Room for one byte less than the input: what does not fit is better stored.
    return libdeflate_deflate_compress(deflate_, data, size, out, size - 1);
}

uint64_t ChunkCompressor::pieceBound(uint64_t size)
{
    // A sync flush (zlib's, or the one the join adds) ends a piece on a byte boundary: a few bytes
    // beyond either bound cover it.
    return std::max<uint64_t>(libdeflate_deflate_compress_bound(deflate_, size),
                              deflateBound(&zeros_, static_cast<uLong>(size))) + 64;
}

uint64_t ChunkCompressor::compressPiece(const unsigned char* data, uint64_t size, bool last, unsigned char* out)
{
    const uint64_t bound = pieceBound(size);
    // A run of zeros (a hole of a sparse file, padding) needs no match search: run-length
    // encoding gives the same output many times faster.
    const bool zeros = size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
    if (!zeros) {
        const uint64_t n = libdeflate_deflate_compress(deflate_, data, size, out, bound - DeflateJoin::kSlack);
        if (n == 0)
            throw ArchiveError("deflate found no room for a piece of " + std::to_string(size) + " bytes");
        return last ? n : join_.makeJoinable(out, n);
    }
    deflateReset(&zeros_);
    zeros_.next_in = const_cast<unsigned char*>(data);
    zeros_.avail_in = static_cast<uInt>(size);
    zeros_.next_out = out;
    zeros_.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&zeros_, last ? Z_FINISH : Z_SYNC_FLUSH);
    if ((last && result != Z_STREAM_END) || (!last && result != Z_OK) || zeros_.avail_in != 0)
        throw ArchiveError("deflate failed on a piece (" + std::to_string(result) + ")");
    return bound - zeros_.avail_out;
}

} // namespace archive
