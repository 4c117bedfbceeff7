// Binary serialisation. Values are written little-endian in a fixed layout, so two objects that
// write the same content produce the same bytes.
#pragma once

#include <cstdint>

#include "opennurbs_defines.h"
#include "opennurbs_string.h"
#include "opennurbs_uuid.h"

class ON_BinaryArchive {
public:
    explicit ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode) {}
    virtual ~ON_BinaryArchive() = default;
    ON_BinaryArchive(const ON_BinaryArchive&) = delete;
    ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

    ON::archive_mode Mode() const { return m_mode; }

    bool WriteBool(bool value);
    bool WriteChar(unsigned char value);
    bool WriteInt(int value);
    bool WriteDouble(double value);
    bool WriteUuid(const ON_UUID& value);
    // Length in characters, then the UTF-8 bytes.
    bool WriteString(const ON_wString& value);

protected:
    // Where the bytes go; false when they cannot be written (or the archive is not for writing).
    virtual bool WriteBytes(std::uint64_t size, const void* data) = 0;

private:
    ON::archive_mode m_mode;
};
