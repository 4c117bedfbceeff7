// "1.q7Mesh": the geometry of one exported model (docs/q7plugin.md, "Model files").
// Layout: 8-byte magic "Q7MESH1\n", u32 0, u64 payload length, payload (the node operations in
// the batch encoding), u32 CRC-32 of the payload.
#pragma once

#include "q7wire/SceneOps.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace q7wire {

// A new file is written in place, an existing one replaced through a file beside it that is renamed
// onto it; either way a failed write leaves no partial file.
// Throws std::runtime_error when the file cannot be written.
void writeMeshFile(const std::filesystem::path& path, const std::vector<Op>& ops);
// Throws WireError when the image is truncated, altered or malformed.
std::vector<Op> readMeshFile(const void* data, size_t size);
// What the first bytes of a file of `fileSize` bytes show, so that a reader can refuse it before the
// rest arrives: `header` holds its first kMeshFileHeaderSize bytes (or all, when there are fewer).
// Throws WireError as readMeshFile does.
inline constexpr size_t kMeshFileHeaderSize = 20;
void checkMeshFileHeader(const void* header, uint64_t fileSize);

} // namespace q7wire
