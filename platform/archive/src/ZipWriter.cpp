#include "archive/ZipWriter.h"

#include <thread>

#include "archive/ArchiveLibrary.h"

namespace archive {

ZipWriter::ZipWriter(const ArchiveLibrary& library) : engine_(library.createEngine())
{
    setThreadsCount(0);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::setThreadsCount(unsigned threads)
{
    // hardware_concurrency may not know (0): one thread still packs.
    job_.threads = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void ZipWriter::setChunkSize(uint64_t bytes)
{
    job_.chunkSize = bytes;
}

void ZipWriter::setTotalCallback(TotalCallback callback)
{
    job_.total = std::move(callback);
}

void ZipWriter::setProgressCallback(ProgressCallback callback)
{
    job_.progress = std::move(callback);
}

void ZipWriter::addFile(const std::string& utf8Path)
{
    job_.inputs.push_back({utf8Path, false});
}

void ZipWriter::addDirectory(const std::string& utf8Path)
{
    job_.inputs.push_back({utf8Path, true});
}

void ZipWriter::compressTo(const std::string& utf8Output)
{
    job_.output = utf8Output;
    // What the library throws is made again here: an exception object whose code lies in the
    // library would be unusable once the library is unloaded, and callers unload it early.
    try {
        engine_->compress(job_);
    } catch (const std::exception& e) {
        throw ArchiveError(e.what());
    } catch (...) {
        throw ArchiveError("packing failed for an unknown reason");
    }
}

} // namespace archive
