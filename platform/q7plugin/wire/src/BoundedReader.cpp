/*
 * Reads no more bytes from a source than a set count allows, throwing WireError with the caller's
 * name for the value when a read asks for more.
 */
#include "q7wire/BoundedReader.h"

#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <fmt/format.h>

namespace q7wire {

void BoundedReader::require(uint64_t size, std::string_view what) const
{
    if (size > remaining_)
        throw WireError(fmt::format("wrong length: {} needs {} bytes but only {} are left", what, size, remaining_));
}

void BoundedReader::bytes(void* out, uint64_t size, std::string_view what)
{
    require(size, what);
    source_.read(out, static_cast<size_t>(size));
    remaining_ -= size;
}

std::string BoundedReader::text(std::string_view what)
{
    const auto size = value<uint32_t>(what);
    if (size > kMaxTextBytes)
        throw WireError(fmt::format("wrong length: {} of {} bytes exceeds the limit of {}", what, size, kMaxTextBytes));
    // This check comes before the string is allocated, so a 1 MiB length with 10 bytes left throws
    // without taking the memory.
    require(size, what);
    std::string out(size, '\0');
    bytes(out.data(), size, what);
    return out;
}

} // namespace q7wire
