/*
 * Sends and reads framed JSON messages: a header with type and payload length, then the JSON text.
 * Reading checks the length against the caller's limit, grows its buffer only as bytes arrive,
 * checks nesting before parsing, and accepts only a JSON object.
 */
#include "q7wire/Frames.h"

#include "q7wire/Nesting.h"
#include "q7wire/WireError.h"

#include <fmt/format.h>
#include <algorithm>
#include <string>

namespace q7wire {

void sendJsonFrame(Socket& socket, FrameType type, const nlohmann::json& payload, Timeout timeout)
{
    // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing.
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::byte header[kFrameHeaderSize];
    encodeFrameHeader({type, text.size()}, header);
    // Header and text go as two segments of one send; iovec takes a non-const pointer, hence the
    // cast.
    socket.sendAll({{header, kFrameHeaderSize}, {const_cast<char*>(text.data()), text.size()}}, timeout);
}

FrameHeader readFrameHeader(ByteSource& source)
{
    std::byte header[kFrameHeaderSize];
    source.read(header, kFrameHeaderSize);
    return decodeFrameHeader(header);
}

std::optional<FrameHeader> readFrameHeaderOrEnd(SocketSource& source, Timeout idle)
{
    std::byte header[kFrameHeaderSize];
    if (!source.readOrEnd(header, kFrameHeaderSize, idle))
        return std::nullopt;
    return decodeFrameHeader(header);
}

nlohmann::json readJsonPayload(ByteSource& source, const FrameHeader& header, uint64_t limit)
{
    if (header.length > limit)
        throw WireError(fmt::format("wrong length: a JSON frame of {} bytes exceeds the limit of {}", header.length, limit));
    // A header may promise more than ever comes: take memory one step at a time as bytes arrive.
    constexpr size_t kStep = 64 * 1024;
    std::string text;
    while (text.size() < header.length) {
        const size_t at = text.size();
        const size_t step = static_cast<size_t>(std::min<uint64_t>(header.length - at, kStep));
        text.resize(at + step);
        // For example, a header promising 16 MiB from a peer that sends 100 KiB and closes costs
        // at most 128 KiB before this read fails.
        source.read(text.data() + at, step);
    }
    if (const auto error = jsonNestingError(text))
        throw WireError("bad value: the frame's payload " + *error);
    // With exceptions off, text that does not parse comes back discarded and is reported below.
    nlohmann::json payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        throw WireError("bad value: the frame's payload is not a JSON object");
    return payload;
}

} // namespace q7wire
