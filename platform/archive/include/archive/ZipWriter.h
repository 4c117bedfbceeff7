// Writes a ZIP archive from files and folders, compressing on several threads.
//
// Entries are written in the order they were added; a folder's content follows the folder, each
// level in byte-wise name order. Names are UTF-8 (general purpose bit 11); ZIP64 records are
// written where sizes, offsets or the entry count need them. The callbacks run on the threads that
// compress (not necessarily the caller's): the total once, before any progress; the progress with
// the cumulative number of input bytes done, one call at a time, and false from it aborts the run.
// A writer is used from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/ArchiveError.h"
#include "archive/ZipEngine.h"

namespace archive {

class ArchiveLibrary;

class ZipWriter {
public:
    using TotalCallback = std::function<void(uint64_t totalBytes)>;
    using ProgressCallback = std::function<bool(uint64_t bytesDone)>;

    explicit ZipWriter(const ArchiveLibrary& library);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // 0 means one per hardware thread (and at least one).
    void setThreadsCount(unsigned threads);
    // Bytes of input a thread compresses at once; bounds the memory at about twice threads × chunk.
    void setChunkSize(uint64_t bytes);
    void setTotalCallback(TotalCallback callback);
    void setProgressCallback(ProgressCallback callback);

    // A file, under its own name at the top of the archive.
    void addFile(const std::string& utf8Path);
    // A folder under its own name, with all its content.
    void addDirectory(const std::string& utf8Path);

    // Writes the archive; throws ArchiveError on any failure, leaving no file at utf8Output. Every
    // file handle is closed when it returns, by either way.
    void compressTo(const std::string& utf8Output);

private:
    std::unique_ptr<ZipEngine> engine_;
    ZipJob job_;
};

} // namespace archive
