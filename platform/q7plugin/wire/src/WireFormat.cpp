/*
 * Writes and checks the fixed frame header: 4 bytes of magic, 2 of type, 2 of protocol version and
 * 8 of payload length. The fields are copied with memcpy in the host's byte order.
 */
#include "q7wire/WireFormat.h"

#include "q7wire/WireError.h"

#include <cstring>
#include <fmt/format.h>

namespace q7wire {

void encodeFrameHeader(const FrameHeader& header, std::byte out[kFrameHeaderSize])
{
    const uint16_t type = static_cast<uint16_t>(header.type);
    std::memcpy(out, &kFrameMagic, 4);
    std::memcpy(out + 4, &type, 2);
    std::memcpy(out + 6, &kProtocolVersion, 2);
    std::memcpy(out + 8, &header.length, 8);
}

FrameHeader decodeFrameHeader(const std::byte in[kFrameHeaderSize])
{
    uint32_t magic = 0;
    uint16_t type = 0;
    uint16_t protocol = 0;
    FrameHeader header;
    std::memcpy(&magic, in, 4);
    std::memcpy(&type, in + 4, 2);
    std::memcpy(&protocol, in + 6, 2);
    std::memcpy(&header.length, in + 8, 8);
    // {:#010x} prints 0x followed by eight hex digits.
    if (magic != kFrameMagic)
        throw WireError(fmt::format("not a frame (magic {:#010x})", magic));
    if (protocol != kProtocolVersion)
        throw WireError(fmt::format("unknown protocol version {}", protocol));
    // Every value from Hello through Commit passes, and the length is returned unchecked.
    if (type < static_cast<uint16_t>(FrameType::Hello) || type > static_cast<uint16_t>(FrameType::Commit))
        throw WireError(fmt::format("unknown frame type {}", type));
    header.type = static_cast<FrameType>(type);
    return header;
}

} // namespace q7wire
