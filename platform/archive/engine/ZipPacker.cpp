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
#include <memory>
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
// Files are cut below the chunk size only so that every worker has work, never below this.
constexpr uint64_t kMinPiece = 256 * 1024;
// Small files go to the workers and to the writer in batches of consecutive entries.
constexpr uint32_t kMaxBatchEntries = 4096;

// A unit of work: consecutive whole entries (a batch), or one piece of a file larger than a unit.
struct Unit {
    uint32_t entry = 0;   // the first entry
    uint32_t count = 0;   // entries in a batch; 1 for a piece
    uint32_t piece = 0;
    uint32_t pieces = 0;  // 0 for a batch
    uint64_t offset = 0;  // a piece's range in its file
    uint64_t length = 0;  // bytes of input
};

// What a worker made of one entry, or of one piece: where it lies in the slot's output.
struct Packed {
    uint64_t at = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    int method = 0;
};

// Bytes whose old content is of no use: growing does not fill them first.
struct Buffer {
    std::unique_ptr<unsigned char[]> bytes;
    uint64_t capacity = 0;

    void reserve(uint64_t size)
    {
        if (size > capacity) {
            bytes.reset(new unsigned char[size]);
            capacity = size;
        }
    }
    unsigned char* data() const { return bytes.get(); }
};

// A unit's output. Owned by the worker from the time it takes the unit until it marks the slot
// ready, then by the writer until it frees the slot.
struct Slot {
    Buffer out;
    std::vector<Packed> packed;
    uint64_t unit = 0;
    bool ready = false;
};

class FileReader {
public:
    // checkSize: compare the size with the plan at once (a piece); a whole file is checked as it
    // is read. Opened without blocking and checked on the descriptor, so that whatever took the
    // planned file's name since (a named pipe, a device) never holds the packing.
    FileReader(const PlannedEntry& entry, bool checkSize) : entry_(entry)
    {
        fd_ = ::open(entry.source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            fail(errno);
        struct stat st {};
        const bool statted = ::fstat(fd_, &st) == 0;
        const int error = errno;
        if (!statted || !S_ISREG(st.st_mode) || (checkSize && static_cast<uint64_t>(st.st_size) != entry.size)) {
            ::close(fd_);
            if (!statted)
                fail(error);
            changed();
        }
        // A regular file never blocks; the flag goes so that no file system sees it.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~FileReader() { ::close(fd_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The whole file into `to`, which has room for one byte more: a file that holds that byte, or
    // fewer than planned, changed since the plan.
    void readWhole(unsigned char* to)
    {
        if (readUpTo(to, 0, entry_.size + 1) != entry_.size)
            changed();
    }

    void read(unsigned char* to, uint64_t offset, uint64_t size)
    {
        // A range that lies in a hole of a sparse file reads as zeros without the kernel filling
        // pages for it.
        const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
        if ((data < 0 && errno == ENXIO) || (data >= 0 && static_cast<uint64_t>(data) >= offset + size)) {
            std::memset(to, 0, size);
            return;
        }
        if (readUpTo(to, offset, size) != size)
            changed();
    }

private:
    uint64_t readUpTo(unsigned char* to, uint64_t offset, uint64_t size)
    {
        uint64_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_, to + done, std::min<uint64_t>(size - done, 1u << 30),
                                      static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            if (n == 0)
                break;
            done += static_cast<uint64_t>(n);
        }
        return done;
    }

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

bool hasData(const PlannedEntry& entry)
{
    return !entry.directory && entry.size > 0;
}

// The units in plan order. A unit holds at most `limit` bytes of input: the chunk size, or less when
// the input is small, so that every worker gets several units. Files up to it are packed whole
// (batched with their neighbours), larger ones are cut into near-equal pieces.
std::vector<Unit> planUnits(const EntryPlan& plan, uint64_t chunkSize, unsigned threads)
{
    const uint64_t share = plan.totalBytes() / (4 * uint64_t(std::max(1u, threads)));
    const uint64_t limit = std::min(chunkSize, std::max(kMinPiece, share));
    std::vector<Unit> units;
    Unit batch;
    auto close = [&] {
        if (batch.count)
            units.push_back(batch);
        batch = Unit{};
    };
    const auto& entries = plan.entries();
    for (uint32_t e = 0; e < entries.size(); ++e) {
        const uint64_t size = hasData(entries[e]) ? entries[e].size : 0;
        if (size > limit) {
            close();
            const uint64_t pieces = (size + limit - 1) / limit;
            const uint64_t base = size / pieces, longer = size % pieces;
            uint64_t offset = 0;
            for (uint64_t p = 0; p < pieces; ++p) {
                const uint64_t length = base + (p < longer ? 1 : 0);
                units.push_back({e, 1, static_cast<uint32_t>(p), static_cast<uint32_t>(pieces), offset, length});
                offset += length;
            }
            continue;
        }
        if (batch.count && (batch.length + size > limit || batch.count == kMaxBatchEntries))
            close();
        if (!batch.count)
            batch.entry = e;
        ++batch.count;
        batch.length += size;
    }
    close();
    return units;
}

class PackingRun {
public:
    PackingRun(const ZipJob& job, const EntryPlan& plan, uint64_t chunkSize)
        : job_(job), plan_(plan), units_(planUnits(plan, chunkSize, job.threads))
    {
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
        uint32_t crc = 0;
        for (uint64_t u = 0; u < units_.size(); ++u) {
            Slot& slot = slots_[u % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                writerWaitsFor_ = u;
                unitReady_.wait(lock, [&] { return aborted_ || (slot.ready && slot.unit == u); });
                writerWaitsFor_ = kNobody;
                if (aborted_)
                    std::rethrow_exception(error_);
            }
            try {
                writeUnit(output, units_[u], slot, crc);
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
    }

private:
    void writeUnit(ZipOutput& output, const Unit& unit, const Slot& slot, uint32_t& crc)
    {
        const auto& entries = plan_.entries();
        if (unit.pieces) {
            const PlannedEntry& entry = entries[unit.entry];
            const Packed& packed = slot.packed.front();
            if (unit.piece == 0) {
                output.beginEntry(entry, packed.method);
                crc = packed.crc;
            } else {
                crc = static_cast<uint32_t>(crc32_combine64(crc, packed.crc, static_cast<z_off64_t>(unit.length)));
            }
            output.write(slot.out.data() + packed.at, packed.size);
            if (unit.piece + 1 == unit.pieces)
                output.endEntry(entry.size, crc);
            return;
        }
        for (uint32_t i = 0; i < unit.count; ++i) {
            const PlannedEntry& entry = entries[unit.entry + i];
            const Packed& packed = slot.packed[i];
            output.beginEntry(entry, packed.method);
            output.write(slot.out.data() + packed.at, packed.size);
            output.endEntry(hasData(entry) ? entry.size : 0, packed.crc);
        }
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
            Buffer in;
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
                const Unit& unit = units_[u];
                if (unit.pieces)
                    packPiece(unit, slot, compressor, in);
                else
                    packBatch(unit, slot, compressor, in);
                // Reported before the unit is handed over: once the writer has it, a cancel could
                // come after the last unit was written and be lost.
                report(unit.length);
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

    void packPiece(const Unit& unit, Slot& slot, ChunkCompressor& compressor, Buffer& in)
    {
        const PlannedEntry& entry = plan_.entries()[unit.entry];
        FileReader file(entry, true);
        Packed packed;
        if (entry.precompressed) {
            slot.out.reserve(unit.length);
            file.read(slot.out.data(), unit.offset, unit.length);
            packed.crc = static_cast<uint32_t>(libdeflate_crc32(0, slot.out.data(), unit.length));
            packed.size = unit.length;
        } else {
            in.reserve(unit.length);
            file.read(in.data(), unit.offset, unit.length);
            packed.crc = static_cast<uint32_t>(libdeflate_crc32(0, in.data(), unit.length));
            slot.out.reserve(compressor.pieceBound(unit.length));
            packed.size = compressor.compressPiece(in.data(), unit.length, unit.piece + 1 == unit.pieces,
                                                   slot.out.data());
            packed.method = Z_DEFLATED;
        }
        slot.packed.assign(1, packed);
    }

    void packBatch(const Unit& unit, Slot& slot, ChunkCompressor& compressor, Buffer& in)
    {
        // Each entry's output takes at most its size; one byte more lets the last read see whether
        // its file grew.
        slot.out.reserve(unit.length + 1);
        slot.packed.resize(unit.count);
        uint64_t at = 0;
        for (uint32_t i = 0; i < unit.count; ++i) {
            const PlannedEntry& entry = plan_.entries()[unit.entry + i];
            Packed& packed = slot.packed[i];
            packed = Packed{at, 0, 0, 0};
            if (!hasData(entry))
                continue;
            FileReader file(entry, false);
            unsigned char* out = slot.out.data() + at;
            if (entry.precompressed) {
                file.readWhole(out);
                packed.crc = static_cast<uint32_t>(libdeflate_crc32(0, out, entry.size));
                packed.size = entry.size;
            } else {
                in.reserve(entry.size + 1);
                file.readWhole(in.data());
                packed.crc = static_cast<uint32_t>(libdeflate_crc32(0, in.data(), entry.size));
                packed.size = compressor.compressWhole(in.data(), entry.size, out);
                if (packed.size) {
                    packed.method = Z_DEFLATED;
                } else {
                    std::memcpy(out, in.data(), entry.size);
                    packed.size = entry.size;
                }
            }
            at += packed.size;
        }
    }

    const ZipJob& job_;
    const EntryPlan& plan_;
    const std::vector<Unit> units_;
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
    const EntryPlan plan(job.inputs, job.threads);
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
