#include "q7wire/Frames.h"

#include "q7wire/WireError.h"

#include <fmt/format.h>
#include <string>

namespace q7wire {

void sendJsonFrame(Socket& socket, FrameType type, const nlohmann::json& payload, Timeout timeout)
{
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::byte header[kFrameHeaderSize];
    encodeFrameHeader({type, text.size()}, header);
    socket.sendAll({{header, kFrameHeaderSize}, {const_cast<char*>(text.data()), text.size()}}, timeout);
}

FrameHeader readFrameHeader(ByteSource& source)
{
    std::byte header[kFrameHeaderSize];
    source.read(header, kFrameHeaderSize);
    return decodeFrameHeader(header);
}

std::optional<FrameHeader> readFrameHeaderOrEnd(SocketSource& source)
{
    std::byte header[kFrameHeaderSize];
    if (!source.readOrEnd(header, kFrameHeaderSize))
        return std::nullopt;
    return decodeFrameHeader(header);
}

nlohmann::json readJsonPayload(ByteSource& source, const FrameHeader& header)
{
    if (header.length > kMaxJsonPayload)
        throw WireError(fmt::format("wrong length: a JSON frame of {} bytes exceeds the limit of {}", header.length,
                                    kMaxJsonPayload));
    std::string text(header.length, '\0');
    source.read(text.data(), text.size());
    nlohmann::json payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        throw WireError("bad value: the frame's payload is not a JSON object");
    return payload;
}

} // namespace q7wire
