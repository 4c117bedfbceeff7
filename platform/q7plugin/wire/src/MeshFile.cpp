/*
 * Stores a list of operations as one binary file: an 8-byte magic, a 4-byte flags word that must
 * be zero, an 8-byte payload length, the encoded operations, and a CRC-32 of the payload as a
 * 4-byte trailer. Integer fields are copied with memcpy, so they are in host byte order. Writing
 * encodes into a ScatterBuffer, checksums its segments, and writes everything through an
 * AtomicFile before committing. Reading checks the header against the file size, then the
 * checksum, and only then decodes, requiring the operations to use up the payload exactly.
 */
#include "q7wire/MeshFile.h"

#include "q7wire/AtomicFile.h"
#include "q7wire/BoundedReader.h"
#include "q7wire/MemorySource.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/OpEncoder.h"
#include "q7wire/WireError.h"

#include <cstring>
#include <fmt/format.h>
#include <zlib.h>

namespace q7wire {

namespace {
constexpr char kMagic[8] = {'Q', '7', 'M', 'E', 'S', 'H', '1', '\n'};
constexpr size_t kTrailerSize = 4;
} // namespace

void writeMeshFile(const std::filesystem::path& path, const std::vector<Op>& ops)
{
    ScatterBuffer payload;
    encodeOps(payload, ops);
    // Feeding the segments in order gives the same CRC as the concatenated payload, which is what
    // the reader checks in one call.
    uLong crc = crc32_z(0, nullptr, 0);
    for (const iovec& s : payload.segments())
        crc = crc32_z(crc, static_cast<const Bytef*>(s.iov_base), s.iov_len);

    AtomicFile file(path, AtomicFile::NewInPlace);
    // Always zero; checkMeshFileHeader rejects any other value.
    const uint32_t flags = 0;
    const uint64_t length = payload.size();
    const auto crc32value = static_cast<uint32_t>(crc);
    file.write(kMagic, sizeof kMagic);
    file.write(&flags, sizeof flags);
    file.write(&length, sizeof length);
    for (const iovec& s : payload.segments())
        file.write(s.iov_base, s.iov_len);
    file.write(&crc32value, sizeof crc32value);
    file.commit();
}

void checkMeshFileHeader(const void* header, uint64_t fileSize)
{
    const auto* bytes = static_cast<const std::byte*>(header);
    // Checked first, so the subtraction for held below cannot wrap around.
    if (fileSize < kMeshFileHeaderSize + kTrailerSize)
        throw WireError(fmt::format("truncated: {} bytes is shorter than any mesh file", fileSize));
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        throw WireError("not a mesh file (wrong magic)");
    uint32_t flags = 0;
    uint64_t length = 0;
    std::memcpy(&flags, bytes + 8, 4);
    std::memcpy(&length, bytes + 12, 8);
    if (flags != 0)
        throw WireError(fmt::format("unknown mesh file flags {:#x}", flags));
    const uint64_t held = fileSize - kMeshFileHeaderSize - kTrailerSize;
    // The declared length must equal the bytes between header and trailer exactly; if the header
    // says 50 and the file holds 40 the message starts "truncated", if it holds 60 it starts
    // "wrong length".
    if (length != held)
        throw WireError(fmt::format("{}: the header declares {} payload bytes, the file holds {}",
                                    length > held ? "truncated" : "wrong length", length, held));
}

std::vector<Op> readMeshFile(const void* data, size_t size)
{
    checkMeshFileHeader(data, size);
    const auto* bytes = static_cast<const std::byte*>(data);
    // After the header check this equals the declared length.
    const uint64_t length = size - kMeshFileHeaderSize - kTrailerSize;
    uint32_t expected = 0;
    // The trailer sits directly after the payload.
    std::memcpy(&expected, bytes + kMeshFileHeaderSize + length, 4);
    const auto actual = static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes + kMeshFileHeaderSize), length));
    if (actual != expected)
        throw WireError(fmt::format("altered: checksum {:08x} does not match the recorded {:08x}", actual, expected));
    MemorySource source(bytes + kMeshFileHeaderSize, length);
    // Reads are limited to the payload, so decoding cannot run into the trailer.
    BoundedReader in(source, length);
    std::vector<Op> ops = decodeOps(in);
    // Trailing bytes are an error even though the checksum matched.
    if (in.remaining() != 0)
        throw WireError(fmt::format("wrong length: {} bytes left over after the operations", in.remaining()));
    return ops;
}

} // namespace q7wire
