// Frames on the loopback connections between Q7Plugin and the renderer (see docs/renderer.md).
// Every frame: 16-byte header (magic, type, protocol, payload length), then the payload.
// Numbers are little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace q7wire {

static_assert(std::endian::native == std::endian::little, "the wire format is written in host order");

inline constexpr uint32_t kFrameMagic = 0x4B4C3751; // "Q7LK"
inline constexpr uint16_t kProtocolVersion = 1;
inline constexpr size_t kFrameHeaderSize = 16;
inline constexpr uint64_t kMaxJsonPayload = 16u << 20;
inline constexpr uint64_t kMaxGreetingPayload = 64u << 10;
inline constexpr uint32_t kMaxTextBytes = 1u << 20;

// Ops: node operations of one session, streamed as its calls arrive; Commit: the end of the
// session's batch (Q7SendRaw), with its materials. The renderer applies a batch at its commit.
enum class FrameType : uint16_t { Hello = 1, HelloReply = 2, Request = 3, Reply = 4, Ops = 5, Commit = 6 };

// Node, Duplicate and Delete are whole operations (model files and buffered batches); NodeBegin,
// Mesh and NodeEnd stream a node piece by piece.
enum class OpCode : uint8_t { Node = 1, Duplicate = 2, Delete = 3, NodeBegin = 4, Mesh = 5, NodeEnd = 6 };
enum class ValueKind : uint8_t { String = 1, Int = 2, Float = 3 };

struct FrameHeader {
    FrameType type = FrameType::Hello;
    uint64_t length = 0;
};

void encodeFrameHeader(const FrameHeader& header, std::byte out[kFrameHeaderSize]);
// Throws WireError on a wrong magic, protocol or type.
FrameHeader decodeFrameHeader(const std::byte in[kFrameHeaderSize]);

} // namespace q7wire
