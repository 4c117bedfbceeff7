/*
 * Buffers reads from a Socket so that small reads within a frame do not each need a system call.
 * Waits are bounded either per wait by a time-out or by one deadline shared by all waits.
 */
#include "q7wire/SocketSource.h"

#include <algorithm>
#include <cstring>

namespace q7wire {

SocketSource::SocketSource(Socket& socket, Timeout timeout, size_t bufferSize)
    : socket_(socket), timeout_(timeout), bufferSize_(bufferSize), buffer_(new std::byte[bufferSize])
{
}

SocketSource::SocketSource(Socket& socket, std::chrono::steady_clock::time_point deadline, size_t bufferSize)
    : SocketSource(socket, std::chrono::milliseconds(0), bufferSize)
{
    deadline_ = deadline;
}

void SocketSource::boundEachWait(Timeout timeout)
{
    timeout_ = timeout;
    deadline_.reset();
}

Timeout SocketSource::waitBound() const
{
    if (!deadline_)
        return timeout_;
    // Rounds up, so 0.3 ms left still waits 1 ms; a passed deadline gives 0, and the next wait
    // times out at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

bool SocketSource::fill(Timeout timeout)
{
    begin_ = 0;
    end_ = socket_.recvSome(buffer_.get(), bufferSize_, timeout);
    return end_ > 0;
}

void SocketSource::read(void* out, size_t size)
{
    auto* at = static_cast<std::byte*>(out);
    while (size > 0) {
        if (begin_ == end_) {
            // A request at least as large as the buffer goes straight into the destination, which
            // skips the copy.
            if (size >= bufferSize_) {
                socket_.recvExact(at, size, waitBound());
                return;
            }
            if (!fill(waitBound()))
                throw SocketError(SocketError::Kind::Closed, "the connection was closed in the middle of a frame");
        }
        const size_t take = std::min(size, end_ - begin_);
        std::memcpy(at, buffer_.get() + begin_, take);
        begin_ += take;
        at += take;
        size -= take;
    }
}

bool SocketSource::readOrEnd(void* out, size_t size, Timeout firstByte)
{
    // Tells a clean end before a frame (false) from a close in the middle of one, which read
    // throws; firstByte bounds only this first fill.
    if (begin_ == end_ && !fill(firstByte))
        return false;
    read(out, size);
    return true;
}

} // namespace q7wire
