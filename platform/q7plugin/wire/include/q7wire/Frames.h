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
// No value when the stream ended cleanly before the header.
std::optional<FrameHeader> readFrameHeaderOrEnd(SocketSource& source);
// The payload of a JSON frame: an object of at most kMaxJsonPayload bytes.
nlohmann::json readJsonPayload(ByteSource& source, const FrameHeader& header);

} // namespace q7wire
