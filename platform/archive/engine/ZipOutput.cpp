#include "ZipOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include <minizip/zip.h>

#include "archive/ArchiveError.h"

namespace archive {

namespace {

constexpr uLong kMadeByUnix = (3u << 8) | 45u;
constexpr uLong kUtf8Names = 1u << 11;
// Deflate may grow incompressible data a little; entries this large get ZIP64 size fields.
constexpr uint64_t kZip64Threshold = 0xFF000000ull;

uLong dosDateTime(time_t t)
{
    tm local {};
    if (!localtime_r(&t, &local) || local.tm_year < 80)
        return (1u << 21) | (1u << 16);  // 1980-01-01, the first day a ZIP date can hold
    if (local.tm_year > 207)
        local = tm{59, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
    return (static_cast<uLong>(local.tm_year - 80) << 25) | (static_cast<uLong>(local.tm_mon + 1) << 21) |
           (static_cast<uLong>(local.tm_mday) << 16) | (static_cast<uLong>(local.tm_hour) << 11) |
           (static_cast<uLong>(local.tm_min) << 5) | static_cast<uLong>(local.tm_sec / 2);
}

// The archive file under minizip: writes gather in a buffer, and minizip's step back to complete
// an entry's local header lands in the buffer while the header is still there (an archive of many
// small entries then costs one system call a buffer, not several an entry). Written ranges are
// handed to the disk as they go, so that the flush at the end has little left to wait for.
class OutputFile {
public:
    static constexpr size_t kBuffer = 1 << 20;
    static constexpr uint64_t kWriteBehind = 8ull << 20;

    explicit OutputFile(int fd) : fd_(fd), buffer_(new unsigned char[kBuffer]) {}

    bool write(const unsigned char* data, size_t size)
    {
        if (error_)
            return false;
        if (position_ >= start_ && position_ <= start_ + used_ && position_ - start_ + size <= kBuffer) {
            const size_t at = static_cast<size_t>(position_ - start_);
            std::memcpy(buffer_.get() + at, data, size);
            used_ = std::max(used_, at + size);
            position_ += size;
            return true;
        }
        if (!flush())
            return false;
        start_ = position_;
        position_ += size;
        if (size < kBuffer) {
            std::memcpy(buffer_.get(), data, size);
            used_ = size;
            return true;
        }
        if (!writeAt(data, size, start_))
            return false;
        start_ = position_;
        writtenBehind(position_);
        return true;
    }

    void seek(uint64_t position) { position_ = position; }
    uint64_t tell() const { return position_; }
    int error() const { return error_; }

    bool close()
    {
        const bool flushed = flush();
        const bool closed = ::close(fd_) == 0;
        if (!closed && !error_)
            error_ = errno;
        return flushed && closed;
    }

private:
    bool flush()
    {
        if (used_ == 0)
            return !error_;
        const bool written = writeAt(buffer_.get(), used_, start_);
        const uint64_t end = start_ + used_;
        used_ = 0;
        if (written)
            writtenBehind(end);
        return written;
    }

    bool writeAt(const unsigned char* data, size_t size, uint64_t offset)
    {
        while (size > 0) {
            const ssize_t n = ::pwrite(fd_, data, std::min<size_t>(size, 1u << 30), static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }

    void writtenBehind(uint64_t end)
    {
        if (end < synced_ + kWriteBehind)
            return;
        ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(end - synced_), SYNC_FILE_RANGE_WRITE);
        synced_ = end;
    }

    int fd_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t used_ = 0;
    uint64_t start_ = 0;     // the file offset of the buffer's first byte
    uint64_t position_ = 0;  // where the next write goes
    uint64_t synced_ = 0;    // written ranges below this were handed to the disk
    int error_ = 0;
};

voidpf openFile(voidpf, const void* path, int)
{
    const int fd = ::open(static_cast<const char*>(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : new OutputFile(fd);
}

uLong readFile(voidpf, voidpf, void*, uLong)
{
    errno = EBADF;
    return 0;
}

uLong writeFile(voidpf, voidpf stream, const void* data, uLong size)
{
    auto* file = static_cast<OutputFile*>(stream);
    if (file->write(static_cast<const unsigned char*>(data), size))
        return size;
    errno = file->error();
    return 0;
}

ZPOS64_T tellFile(voidpf, voidpf stream)
{
    return static_cast<OutputFile*>(stream)->tell();
}

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<OutputFile*>(stream);
    if (origin == ZLIB_FILEFUNC_SEEK_SET)
        file->seek(offset);
    else if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        file->seek(file->tell() + offset);
    else
        return -1;  // minizip never seeks from the end of a file it creates
    return 0;
}

int closeFile(voidpf, voidpf stream)
{
    auto* file = static_cast<OutputFile*>(stream);
    const bool closed = file->close();
    const int error = file->error();
    delete file;
    errno = error;
    return closed ? 0 : -1;
}

int fileError(voidpf, voidpf stream)
{
    return static_cast<OutputFile*>(stream)->error();
}

} // namespace

ZipOutput::ZipOutput(const std::string& path) : path_(path)
{
    zlib_filefunc64_def files {openFile, readFile, writeFile, tellFile, seekFile, closeFile, fileError, nullptr};
    errno = 0;
    zip_ = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
    if (!zip_)
        throw ArchiveError("cannot create \"" + path + "\": " + std::strerror(errno ? errno : EIO));
}

ZipOutput::~ZipOutput()
{
    if (!zip_)
        return;
    zipClose(zip_, nullptr);
    ::unlink(path_.c_str());
}

void ZipOutput::fail(const std::string& what, int result)
{
    const int error = errno;
    std::string reason = result == ZIP_ERRNO && error ? std::strerror(error) : "minizip error " + std::to_string(result);
    throw ArchiveError(what + " \"" + path_ + "\": " + reason);
}

void ZipOutput::beginEntry(const PlannedEntry& entry, int method)
{
    zip_fileinfo info {};
    info.dosDate = dosDateTime(entry.modified);
    // Unix mode in the high half; the low byte keeps the MS-DOS folder flag for other readers.
    info.external_fa = entry.directory ? ((040000u | entry.mode) << 16) | 0x10u : (0100000u | entry.mode) << 16;
    entryName_ = entry.name;
    ++entries_;
    errno = 0;
    const int result = zipOpenNewFileInZip4_64(zip_, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                               method, method ? 6 : 0, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                               nullptr, 0, kMadeByUnix, kUtf8Names,
                                               entry.size >= kZip64Threshold ? 1 : 0);
    if (result != ZIP_OK)
        fail("cannot write \"" + entryName_ + "\" to", result);
}

void ZipOutput::write(const unsigned char* data, uint64_t size)
{
    while (size > 0) {
        const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(size, 1u << 30));
        errno = 0;
        const int result = zipWriteInFileInZip(zip_, data, piece);
        if (result != ZIP_OK)
            fail("cannot write \"" + entryName_ + "\" to", result);
        data += piece;
        size -= piece;
    }
}

void ZipOutput::endEntry(uint64_t uncompressedSize, uint32_t crc)
{
    errno = 0;
    const int result = zipCloseFileInZipRaw64(zip_, uncompressedSize, crc);
    if (result != ZIP_OK)
        fail("cannot write \"" + entryName_ + "\" to", result);
}

void ZipOutput::finish()
{
    errno = 0;
    const int result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (result != ZIP_OK) {
        const int error = errno;
        ::unlink(path_.c_str());
        errno = error;
        fail("cannot finish", result);
    }
    if (entries_ >= 0xFFFF)
        addZip64EndRecords();
    // Only a file whose bytes are on the disk may take the place of another.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const int synced = fd >= 0 ? ::fsync(fd) : -1;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (synced != 0) {
        ::unlink(path_.c_str());
        throw ArchiveError("cannot flush \"" + path_ + "\": " + std::strerror(error));
    }
}

// minizip writes the ZIP64 end records only for a central directory past 4 GiB; a count that does
// not fit 16 bits needs them too. The end record it wrote is replaced by the three records.
void ZipOutput::addZip64EndRecords()
{
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fail("cannot finish", ZIP_ERRNO);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    unsigned char tail[42] {};
    const bool read = size >= 42 && ::pread(fd, tail, sizeof tail, size - 42) == 42;
    auto u16 = [&](int at) { return uint32_t(tail[at]) | uint32_t(tail[at + 1]) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    if (!read || u32(20) != 0x06054b50) {
        ::close(fd);
        ::unlink(path_.c_str());
        throw ArchiveError("cannot finish \"" + path_ + "\": the end record is not where it belongs");
    }
    if (u32(0) == 0x07064b50) {  // already there
        ::close(fd);
        return;
    }
    const uint64_t directorySize = u32(20 + 12), directoryOffset = u32(20 + 16);
    const uint64_t recordOffset = static_cast<uint64_t>(size) - 22;
    std::string out;
    auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(0x06064b50, 4), put(44, 8), put(kMadeByUnix, 2), put(45, 2), put(0, 4), put(0, 4);
    put(entries_, 8), put(entries_, 8), put(directorySize, 8), put(directoryOffset, 8);
    put(0x07064b50, 4), put(0, 4), put(recordOffset, 8), put(1, 4);
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2);
    put(directorySize, 4), put(directoryOffset, 4), put(0, 2);
    const bool written = ::pwrite(fd, out.data(), out.size(), static_cast<off_t>(recordOffset)) ==
                         static_cast<ssize_t>(out.size());
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path_.c_str());
        throw ArchiveError("cannot finish \"" + path_ + "\": " + std::strerror(error ? error : ENOSPC));
    }
}

} // namespace archive
