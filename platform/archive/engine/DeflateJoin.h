// Lets a complete raw deflate stream continue: the stream's last block loses its final flag and an
// empty stored block ends it on a byte boundary (as zlib's sync flush does), so the next piece of
// the same entry can follow byte for byte. Whole-buffer compressors end every output as a complete
// stream; this is how pieces of one large file, each compressed on its own, join into one stream.
#pragma once

#include <cstdint>
#include <memory>

namespace archive {

class DeflateJoin {
public:
    // Bytes a buffer needs beyond the stream for the rewrite.
    static constexpr uint64_t kSlack = 8;

    DeflateJoin();
    ~DeflateJoin();
    DeflateJoin(const DeflateJoin&) = delete;
    DeflateJoin& operator=(const DeflateJoin&) = delete;

    // The stream (size bytes, a raw deflate stream that ends with its final block) is rewritten in
    // place and its new size returned. Throws ArchiveError for a stream that does not parse.
    uint64_t makeJoinable(unsigned char* stream, uint64_t size);

    struct Codes;

private:
    std::unique_ptr<Codes> codes_;  // the decoding tables, reused from block to block
};

} // namespace archive
