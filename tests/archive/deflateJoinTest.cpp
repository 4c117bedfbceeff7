// Pieces of one entry compressed each on its own join into one deflate stream.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "DeflateJoin.h"
#include "SeededBytes.h"
#include "archive/ArchiveError.h"

namespace {

std::string deflated(const std::string& piece)
{
    // Level 6. The output buffer is at least the compress bound, so it always has room, and n is
    // never the 0 that libdeflate returns when it runs out of room.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // The extra kSlack bytes are removed again by the resize below. Callers that join a piece add
    // the room back themselves.
    std::string out(libdeflate_deflate_compress_bound(compressor, piece.size()) + archive::DeflateJoin::kSlack, '\0');
    const size_t n = libdeflate_deflate_compress(compressor, piece.data(), piece.size(), out.data(),
                                                 out.size() - archive::DeflateJoin::kSlack);
    libdeflate_free_compressor(compressor);
    out.resize(n);
    return out;
}

std::string inflated(const std::string& stream, size_t size)
{
    // One byte longer than expected, so a stream that inflates to too much fills the buffer and
    // never reaches Z_STREAM_END, instead of being cut down to a match.
    std::string out(size + 1, '\0');
    z_stream z {};
    // Negative window bits mean raw deflate, with no zlib header or checksum, which is the form
    // the joined stream takes.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    // Success also needs all input consumed, so any bytes left after the final block count as
    // failure.
    return result == Z_STREAM_END && z.avail_in == 0 ? out : "<" + std::to_string(result) + ">";
}

TEST(DeflateJoin, PiecesJoinIntoOneStreamOfAnyBlockKind)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"dynamic codes, several blocks a piece", {compressible(400000, 1), compressible(250000, 2), compressible(1000, 3)}},
        {"stored blocks", {noise(200000, 1), noise(70000, 2)}},
        {"fixed codes", {"a", "b", "abcabcabcabc", std::string(1, '\0'), "z"}},
        {"kinds mixed", {compressible(100000, 4), noise(100000, 5), std::string(300000, '\0'), compressible(5, 6)}},
        {"empty pieces", {"", compressible(1000, 7), ""}},
    };
    // One joiner serves every case and every piece, so each call must work without depending on
    // the calls before it.
    archive::DeflateJoin join;
    for (const Case& c : cases) {
        std::string stream, whole;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            std::string piece = deflated(c.pieces[i]);
            // Every piece except the last is made joinable. The last piece is left exactly as
            // compressed, so its ending ends the joined stream.
            if (i + 1 < c.pieces.size()) {
                const size_t n = piece.size();
                piece.resize(n + archive::DeflateJoin::kSlack);
                // makeJoinable receives n bytes of stream followed by kSlack bytes of room, and
                // returns the length to keep.
                piece.resize(join.makeJoinable(reinterpret_cast<unsigned char*>(piece.data()), n));
            }
            stream += piece;
            whole += c.pieces[i];
        }
        EXPECT_TRUE(inflated(stream, whole.size()) == whole) << c.name;
    }
}

TEST(DeflateJoin, WhatIsNotACompleteStreamIsRefused)
{
    const std::string complete = deflated(compressible(100000, 8));
    const std::vector<std::string> cases = {
        complete.substr(0, complete.size() / 2),
        std::string("\x07\x00\x00\x00", 4),             // block type 3
        std::string("\x00\x05\x00\x00\x00\x61", 6),     // stored, length and its complement disagree
    };
    archive::DeflateJoin join;
    for (const std::string& bad : cases) {
        // The slack is supplied, so each refusal must come from the stream's content and not from
        // a lack of room.
        std::string buffer = bad + std::string(archive::DeflateJoin::kSlack, '\0');
        EXPECT_THROW(join.makeJoinable(reinterpret_cast<unsigned char*>(buffer.data()), bad.size()),
                     archive::ArchiveError);
    }
}

} // namespace
