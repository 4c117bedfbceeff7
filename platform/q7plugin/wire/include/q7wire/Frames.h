// Reading and writing whole frames: JSON greetings, requests and replies, and frame headers.
#pragma once

#include "q7wire/ByteSource.h"
#include "q7wire/Socket.h"
#include "q7wire/SocketSource.h"
#include "q7wire/WireFormat.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace q7wire {

void sendJsonFrame(Socket& socket, FrameType type, const nlohmann::json& payload, Timeout timeout);
// Throws WireError on a malformed header.
FrameHeader readFrameHeader(ByteSource& source);
// No value when the stream ended cleanly before the header. `idle` bounds the wait for the header's
// first byte (between frames); the rest of the frame comes within the source's own time-out.
std::optional<FrameHeader> readFrameHeaderOrEnd(SocketSource& source, Timeout idle);
// The payload of a JSON frame: an object of at most `limit` bytes nesting at most kMaxNesting
// levels. Memory grows with the bytes that arrive, never ahead of them by more than one step.
nlohmann::json readJsonPayload(ByteSource& source, const FrameHeader& header, uint64_t limit = kMaxJsonPayload);

} // namespace q7wire
