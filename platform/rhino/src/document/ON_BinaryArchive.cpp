/*
 * Writes booleans, bytes, ints, doubles, uuids and strings to an archive in a fixed little-endian
 * layout. Each typed writer turns its value into bytes and passes them to WriteBytes only when the
 * archive is in write mode. In any other mode it returns false and writes nothing.
 */
#include "opennurbs_archive.h"

#include <cstring>

namespace {

// Little-endian bytes of an unsigned integer, whatever the machine's byte order.
template <typename U>
void littleEndian(U value, unsigned char* bytes)
{
    // Byte i takes bits 8i to 8i+7, so 0x01020304 becomes 04 03 02 01.
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

} // namespace

bool ON_BinaryArchive::WriteBool(bool value) { return WriteChar(value ? 1 : 0); }

bool ON_BinaryArchive::WriteChar(unsigned char value)
{
    return m_mode == ON::archive_mode::write && WriteBytes(1, &value);
}

bool ON_BinaryArchive::WriteInt(int value)
{
    unsigned char bytes[4];
    // The cast to uint32 keeps the two's-complement bits, so -1 is written as FF FF FF FF.
    littleEndian(static_cast<std::uint32_t>(value), bytes);
    return m_mode == ON::archive_mode::write && WriteBytes(4, bytes);
}

bool ON_BinaryArchive::WriteDouble(double value)
{
    std::uint64_t bits;
    // memcpy copies the double's bit pattern without a pointer cast.
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    littleEndian(bits, bytes);
    return m_mode == ON::archive_mode::write && WriteBytes(8, bytes);
}

bool ON_BinaryArchive::WriteUuid(const ON_UUID& value)
{
    unsigned char bytes[16];
    littleEndian(value.Data1, bytes);
    littleEndian(value.Data2, bytes + 4);
    littleEndian(value.Data3, bytes + 6);
    // Data4 is already a byte sequence, so it is copied in order with no swapping.
    std::memcpy(bytes + 8, value.Data4, 8);
    return m_mode == ON::archive_mode::write && WriteBytes(16, bytes);
}

bool ON_BinaryArchive::WriteString(const ON_wString& value)
{
    const ON_String utf8(value);
    // The ON_String's length goes first, then its bytes with no terminator. A failed length write
    // stops the bytes from being written.
    return WriteInt(utf8.Length()) && WriteBytes(static_cast<std::uint64_t>(utf8.Length()), utf8.Array());
}
