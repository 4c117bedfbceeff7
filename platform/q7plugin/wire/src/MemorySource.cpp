/*
 * Copies bytes out of one memory range in order, throwing WireError before copying anything when a
 * read asks for more than is left.
 */
#include "q7wire/MemorySource.h"

#include "q7wire/WireError.h"

#include <cstring>
#include <fmt/format.h>

namespace q7wire {

void MemorySource::read(void* out, size_t size)
{
    if (size > remaining())
        throw WireError(fmt::format("truncated: {} bytes wanted, {} left", size, remaining()));
    std::memcpy(out, data_ + position_, size);
    position_ += size;
}

} // namespace q7wire
