/*
 * Writes a file so that readers see either nothing or the whole of it. A new file is created
 * exclusively and written in place; an existing one is written to a uniquely named temporary
 * beside it, which commit renames onto the target. A failed write only sets a flag, which commit
 * checks after closing, and the destructor removes whatever an uncommitted write left behind.
 */
#include "q7wire/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <atomic>

namespace q7wire {

AtomicFile::AtomicFile(std::filesystem::path target, Mode mode) : target_(std::move(target))
{
    if (mode == NewInPlace) {
        // O_EXCL makes creation fail with EEXIST when the target already exists, and that sends
        // the constructor on to the temporary path below.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file_ = ::fdopen(fd, "wb");
            if (file_)
                return;
            const int error = errno;
            ::close(fd);
            std::error_code ec;
            std::filesystem::remove(target_, ec);
            throw std::runtime_error(fmt::format("cannot create {}: {}", target_.string(), std::strerror(error)));
        }
        if (errno != EEXIST)
            throw std::runtime_error(fmt::format("cannot create {}: {}", target_.string(), std::strerror(errno)));
    }
    temporary_ = target_;
    static std::atomic<unsigned> counter{0};
    // The process id plus a counter shared by all instances gives each writer in the process its
    // own temporary, and keeps writers in different processes apart.
    temporary_ += fmt::format(".{}-{}.part", ::getpid(), counter++);
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (!file_)
        throw std::runtime_error(fmt::format("cannot create {}: {}", temporary_.string(), std::strerror(errno)));
}

AtomicFile::~AtomicFile()
{
    if (file_) {
        std::fclose(file_);
        std::error_code ec;
        // An uncommitted write removes its partial file: the target itself when it was written in
        // place.
        std::filesystem::remove(temporary_.empty() ? target_ : temporary_, ec);
    }
}

void AtomicFile::write(const void* data, size_t size)
{
    if (size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
}

void AtomicFile::commit()
{
    // fclose can fail to flush buffered bytes, so its result counts like a failed write.
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    const std::filesystem::path& written = temporary_.empty() ? target_ : temporary_;
    std::error_code ec;
    if (failed_ || !closed) {
        std::filesystem::remove(written, ec);
        throw std::runtime_error(fmt::format("cannot write {}", target_.string()));
    }
    if (temporary_.empty())
        return;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        std::filesystem::remove(temporary_, ec);
        throw std::runtime_error(fmt::format("cannot write {}: {}", target_.string(), ec.message()));
    }
}

} // namespace q7wire
