#include "ZipPacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "ChunkCompressor.h"
#include "EntryPlan.h"
#include "ZipOutput.h"
#include "archive/ArchiveError.h"

namespace archive {

namespace {

constexpr uint64_t kMinChunk = 64 * 1024;
constexpr uint64_t kMaxChunk = 256ull << 20;

// A unit's buffers and, once a worker has packed it, its result. Owned by the worker from the time
// it takes the unit until it marks the slot ready, then by the writer until it frees the slot.
struct Slot {
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    uint64_t unit = 0;
    bool ready = false;
    int method = 0;
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    uint32_t crc = 0;
};

class FileReader {
public:
    explicit FileReader(const PlannedEntry& entry) : entry_(entry)
    {
        fd_ = ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            fail(errno);
        struct stat st {};
        const bool statted = ::fstat(fd_, &st) == 0;
        const int error = errno;
        if (!statted || static_cast<uint64_t>(st.st_size) != entry.size) {
            ::close(fd_);
            if (!statted)
                fail(error);
            changed();
        }
    }
    ~FileReader() { ::close(fd_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    void read(unsigned char* to, uint64_t offset, uint64_t size)
    {
        // A range that lies in a hole of a sparse file reads as zeros without the kernel filling
        // pages for it.
        const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
        if ((data < 0 && errno == ENXIO) || (data >= 0 && static_cast<uint64_t>(data) >= offset + size)) {
            std::memset(to, 0, size);
            return;
        }
        while (size > 0) {
            const ssize_t n = ::pread(fd_, to, std::min<uint64_t>(size, 1u << 30), static_cast<off_t>(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            if (n == 0)
                changed();
            to += n;
            offset += static_cast<uint64_t>(n);
            size -= static_cast<uint64_t>(n);
        }
    }

private:
    [[noreturn]] void fail(int error)
    {
        throw ArchiveError("cannot read \"" + entry_.source + "\": " + std::strerror(error));
    }
    [[noreturn]] void changed()
    {
        throw ArchiveError("cannot read \"" + entry_.source + "\": it changed while it was being packed");
    }

    const PlannedEntry& entry_;
    int fd_ = -1;
};

struct Unit {
    uint32_t entry;
    uint32_t chunk;
};

class PackingRun {
public:
    PackingRun(const ZipJob& job, const EntryPlan& plan, uint64_t chunkSize)
        : job_(job), plan_(plan), chunkSize_(chunkSize)
    {
        // Folders and empty files have nothing to compress: the writer writes them on its own.
        for (uint32_t e = 0; e < plan.entries().size(); ++e)
            if (hasData(plan.entries()[e]))
                for (uint32_t c = 0; c < plan.entries()[e].unitCount; ++c)
                    units_.push_back({e, c});
        const unsigned threads = static_cast<unsigned>(std::min<uint64_t>(std::max(1u, job.threads), units_.size()));
        slots_.resize(std::max<size_t>(1, 2 * threads));
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back([this] { work(); });
    }

    ~PackingRun()
    {
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        slotFreed_.notify_all();
        for (auto& worker : workers_)
            worker.join();
    }

    // Writes every entry in order; rethrows the first failure of any thread.
    void writeTo(ZipOutput& output)
    {
        uint64_t u = 0;
        for (const PlannedEntry& entry : plan_.entries()) {
            try {
                if (!hasData(entry)) {
                    output.beginEntry(entry, 0);
                    output.endEntry(0, 0);
                    continue;
                }
            } catch (...) {
                fail(std::current_exception());
                throw;
            }
            uint32_t crc = 0;
            for (uint32_t chunk = 0; chunk < entry.unitCount; ++chunk, ++u)
                writeUnit(output, entry, u, crc);
        }
    }

private:
    static bool hasData(const PlannedEntry& entry) { return !entry.directory && entry.size > 0; }

    void writeUnit(ZipOutput& output, const PlannedEntry& entry, uint64_t u, uint32_t& crc)
    {
        Slot& slot = slots_[u % slots_.size()];
        {
            std::unique_lock lock(mutex_);
            writerWaitsFor_ = u;
            unitReady_.wait(lock, [&] { return aborted_ || (slot.ready && slot.unit == u); });
            writerWaitsFor_ = kNobody;
            if (aborted_)
                std::rethrow_exception(error_);
        }
        const Unit unit = units_[u];
        try {
            if (unit.chunk == 0) {
                output.beginEntry(entry, slot.method);
                crc = slot.crc;
            } else {
                crc = static_cast<uint32_t>(crc32_combine64(crc, slot.crc, static_cast<z_off64_t>(chunkLength(unit))));
            }
            output.write(slot.data, slot.size);
            if (unit.chunk + 1 == entry.unitCount)
                output.endEntry(entry.size, crc);
        } catch (...) {
            fail(std::current_exception());
            throw;
        }
        bool wake;
        {
            std::lock_guard lock(mutex_);
            slot.ready = false;
            written_ = u + 1;
            wake = workersWaiting_ > 0;
        }
        if (wake)
            slotFreed_.notify_all();
    }

    uint64_t chunkLength(const Unit& unit) const
    {
        const PlannedEntry& entry = plan_.entries()[unit.entry];
        return std::min(chunkSize_, entry.size - uint64_t(unit.chunk) * chunkSize_);
    }

    void fail(std::exception_ptr error)
    {
        {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = error;
            aborted_ = true;
        }
        slotFreed_.notify_all();
        unitReady_.notify_all();
    }

    void work()
    {
        try {
            ChunkCompressor compressor;
            for (;;) {
                const uint64_t u = next_.fetch_add(1);
                if (u >= units_.size())
                    return;
                Slot& slot = slots_[u % slots_.size()];
                {
                    // The slot is free once the unit that used it before has been written.
                    std::unique_lock lock(mutex_);
                    ++workersWaiting_;
                    slotFreed_.wait(lock, [&] { return aborted_ || written_ + slots_.size() > u; });
                    --workersWaiting_;
                    if (aborted_)
                        return;
                }
                // Reported before the unit is handed over: once the writer has it, a cancel could
                // come after the last unit was written and be lost.
                report(pack(units_[u], slot, compressor));
                bool wake;
                {
                    std::lock_guard lock(mutex_);
                    slot.unit = u;
                    slot.ready = true;
                    wake = writerWaitsFor_ == u;
                }
                if (wake)
                    unitReady_.notify_one();
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void report(uint64_t bytes)
    {
        if (bytes == 0 || !job_.progress)
            return;
        std::lock_guard lock(progressMutex_);
        done_ += bytes;
        if (!job_.progress(done_))
            throw ArchiveError("packing was cancelled");
    }

    uint64_t pack(const Unit& unit, Slot& slot, ChunkCompressor& compressor)
    {
        const PlannedEntry& entry = plan_.entries()[unit.entry];
        slot.method = 0;
        slot.data = nullptr;
        slot.size = 0;
        slot.crc = 0;
        const uint64_t offset = uint64_t(unit.chunk) * chunkSize_;
        const uint64_t length = chunkLength(unit);
        const bool whole = entry.unitCount == 1;
        const bool deflated = !entry.precompressed;
        const uint64_t dictionary = deflated && !whole ? std::min(offset, ChunkCompressor::kWindow) : 0;
        if (slot.in.size() < dictionary + length)
            slot.in.resize(dictionary + length);
        FileReader(entry).read(slot.in.data(), offset - dictionary, dictionary + length);

        const unsigned char* data = slot.in.data() + dictionary;
        slot.crc = static_cast<uint32_t>(libdeflate_crc32(0, data, length));
        slot.data = data;
        slot.size = length;
        if (deflated) {
            if (whole) {
                if (const uint64_t n = compressor.compressWhole(data, length, slot.out)) {
                    slot.method = Z_DEFLATED;
                    slot.data = slot.out.data();
                    slot.size = n;
                }
            } else {
                slot.method = Z_DEFLATED;
                slot.size = compressor.compressChunk(slot.in.data(), dictionary, data, length,
                                                     unit.chunk + 1 == entry.unitCount, slot.out);
                slot.data = slot.out.data();
            }
        }
        return length;
    }

    const ZipJob& job_;
    const EntryPlan& plan_;
    const uint64_t chunkSize_;
    std::vector<Unit> units_;
    std::vector<Slot> slots_;
    std::atomic<uint64_t> next_ {0};

    static constexpr uint64_t kNobody = ~uint64_t(0);

    // Guards the slots' hand-over, the count of written units, who waits, and the first failure.
    std::mutex mutex_;
    std::condition_variable unitReady_;
    std::condition_variable slotFreed_;
    uint64_t written_ = 0;
    uint64_t writerWaitsFor_ = kNobody;
    unsigned workersWaiting_ = 0;
    bool aborted_ = false;
    std::exception_ptr error_;

    // Keeps the progress calls one at a time and their counts rising.
    std::mutex progressMutex_;
    uint64_t done_ = 0;

    std::vector<std::thread> workers_;
};

} // namespace

void ZipPacker::compress(const ZipJob& job)
{
    const uint64_t chunkSize = std::clamp(job.chunkSize ? job.chunkSize : kDefaultChunkSize, kMinChunk, kMaxChunk);
    const EntryPlan plan(job.inputs, chunkSize);
    ZipOutput output(job.output);
    if (job.total)
        job.total(plan.totalBytes());
    {
        PackingRun run(job, plan, chunkSize);
        run.writeTo(output);
    }
    output.finish();
}

} // namespace archive

extern "C" __attribute__((visibility("default"))) archive::ZipEngine* q7zipCreateEngine(int interfaceVersion)
{
    if (interfaceVersion != archive::kZipEngineInterfaceVersion)
        return nullptr;
    return new archive::ZipPacker();
}
