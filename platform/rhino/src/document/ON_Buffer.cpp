/*
 * Grows a byte store. Write appends bytes, and Compare orders two buffers first by size, then by
 * their first differing byte.
 */
#include "opennurbs_buffer.h"

#include <algorithm>

bool ON_Buffer::Write(std::uint64_t size, const void* data)
{
    // A null pointer is accepted only with size zero, which appends nothing.
    if (size && !data)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
}

int ON_Buffer::Compare(const ON_Buffer& a, const ON_Buffer& b)
{
    if (a.Size() != b.Size())
        return a.Size() < b.Size() ? -1 : 1;
    // The sizes are equal at this point, so mismatch never reads past the end of b.
    const auto [ai, bi] = std::mismatch(a.m_bytes.begin(), a.m_bytes.end(), b.m_bytes.begin());
    if (ai == a.m_bytes.end())
        return 0;
    return *ai < *bi ? -1 : 1;
}
