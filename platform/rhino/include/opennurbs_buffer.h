// A growable block of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ON_Buffer {
public:
    ON_Buffer() = default;

    std::uint64_t Size() const { return m_bytes.size(); }
    bool Write(std::uint64_t size, const void* data);
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

    // Orders by size, then by content; 0 when both hold the same bytes.
    static int Compare(const ON_Buffer& a, const ON_Buffer& b);

private:
    std::vector<unsigned char> m_bytes;
};
