#include "q7wire/SocketSource.h"

#include <algorithm>
#include <cstring>

namespace q7wire {

SocketSource::SocketSource(Socket& socket, Timeout timeout, size_t bufferSize)
    : socket_(socket), timeout_(timeout), bufferSize_(bufferSize), buffer_(new std::byte[bufferSize])
{
}

bool SocketSource::fill()
{
    begin_ = 0;
    end_ = socket_.recvSome(buffer_.get(), bufferSize_, timeout_);
    return end_ > 0;
}

void SocketSource::read(void* out, size_t size)
{
    auto* at = static_cast<std::byte*>(out);
    while (size > 0) {
        if (begin_ == end_) {
            if (size >= bufferSize_) {
                socket_.recvExact(at, size, timeout_);
                return;
            }
            if (!fill())
                throw SocketError(SocketError::Kind::Closed, "the connection was closed in the middle of a frame");
        }
        const size_t take = std::min(size, end_ - begin_);
        std::memcpy(at, buffer_.get() + begin_, take);
        begin_ += take;
        at += take;
        size -= take;
    }
}

bool SocketSource::readOrEnd(void* out, size_t size)
{
    if (begin_ == end_ && !fill())
        return false;
    read(out, size);
    return true;
}

} // namespace q7wire
