#include "q7wire/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <atomic>

namespace q7wire {

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target))
{
    temporary_ = target_;
    static std::atomic<unsigned> counter{0};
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
        std::filesystem::remove(temporary_, ec);
    }
}

void AtomicFile::write(const void* data, size_t size)
{
    if (size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
}

void AtomicFile::commit()
{
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    std::error_code ec;
    if (failed_ || !closed) {
        std::filesystem::remove(temporary_, ec);
        throw std::runtime_error(fmt::format("cannot write {}", target_.string()));
    }
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        std::filesystem::remove(temporary_, ec);
        throw std::runtime_error(fmt::format("cannot write {}: {}", target_.string(), ec.message()));
    }
}

} // namespace q7wire
