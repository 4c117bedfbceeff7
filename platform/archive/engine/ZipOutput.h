// The archive file being written, entry by entry, through minizip in raw mode: the data arrives
// already compressed, with its CRC and size given at the end of the entry. Runs on the packing
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "PlannedEntry.h"

namespace archive {

class ZipOutput {
public:
    // Creates (or truncates) the file; throws ArchiveError when it cannot.
    explicit ZipOutput(const std::string& path);
    // Abandons an archive that was not finished: the file is closed and removed.
    ~ZipOutput();
    ZipOutput(const ZipOutput&) = delete;
    ZipOutput& operator=(const ZipOutput&) = delete;

    // method: 0 stored, 8 deflated.
    void beginEntry(const PlannedEntry& entry, int method);
    void write(const unsigned char* data, uint64_t size);
    void endEntry(uint64_t uncompressedSize, uint32_t crc);
    // Writes the central directory and closes the file with its bytes on the disk.
    void finish();

private:
    [[noreturn]] void fail(const std::string& what, int result);
    void addZip64EndRecords();

    std::string path_;
    void* zip_ = nullptr;
    std::string entryName_;
    uint64_t entries_ = 0;
};

} // namespace archive
