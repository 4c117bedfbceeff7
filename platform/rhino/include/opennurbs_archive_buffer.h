// An archive that writes into an ON_Buffer owned by the caller.
#pragma once

#include "opennurbs_archive.h"
#include "opennurbs_buffer.h"

class ON_BinaryArchiveBuffer : public ON_BinaryArchive {
public:
    ON_BinaryArchiveBuffer(ON::archive_mode mode, ON_Buffer* buffer) : ON_BinaryArchive(mode), m_buffer(buffer) {}

    ON_Buffer* Buffer() const { return m_buffer; }

protected:
    bool WriteBytes(std::uint64_t size, const void* data) override;

private:
    ON_Buffer* m_buffer;
};
