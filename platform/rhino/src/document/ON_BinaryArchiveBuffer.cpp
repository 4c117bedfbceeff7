/*
 * Appends archive bytes to the attached buffer, only in write mode and only when a buffer is
 * attached.
 */
#include "opennurbs_archive_buffer.h"

bool ON_BinaryArchiveBuffer::WriteBytes(std::uint64_t size, const void* data)
{
    return m_buffer && Mode() == ON::archive_mode::write && m_buffer->Write(size, data);
}
