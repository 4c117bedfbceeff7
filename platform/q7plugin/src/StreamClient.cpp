/*
 * Owns the one mesh-stream socket. connect greets the renderer under the mutex and publishes the
 * descriptor last. send writes one frame (header plus payload segments) under the same mutex.
 * usable reads the descriptor and broken flag as atomics and polls for hang-up, so it never waits
 * behind a write. A failed write sets broken_, and only the next connect clears it.
 */
#include "StreamClient.h"

#include "Log.h"
#include "RendererGreeting.h"
#include "q7wire/Frames.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"

#include <poll.h>

namespace q7plugin {

bool StreamClient::usable() const
{
    const int fd = fd_.load();
    if (fd < 0 || broken_.load())
        return false;
    pollfd p{fd, POLLRDHUP, 0};
    // A zero time-out makes this a check only. Any reported event, such as peer hang-up or an
    // error, makes the stream unusable.
    return ::poll(&p, 1, 0) == 0;
}

int StreamClient::connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                          const std::string& clientName)
{
    std::lock_guard lock(mutex_);
    if (usable())
        return 0;
    // fd_ is cleared before the old socket closes, so usable() stops reporting the old connection.
    fd_ = -1;
    socket_.close();
    q7wire::Socket socket;
    int code = 8;
    try {
        const std::string secret = q7wire::loadUserSecret(q7wire::userSecretFile());
        socket = q7wire::Socket::connect(host, port, timeout);
        code = greetRenderer(socket, "stream", clientName, token_, secret, std::chrono::steady_clock::now() + timeout)
                   .code;
    } catch (const std::exception& e) {
        logError("cannot open the mesh stream to {}:{}: {}", host, port, e.what());
        // A failure here leaves the client disconnected: fd_ is -1 and socket_ is closed.
        return 8;
    }
    if (code != 0) {
        logWarning("the renderer refused the mesh stream: result {}", code);
        return code;
    }
    socket_ = std::move(socket);
    timeout_ = timeout;
    broken_ = false;
    // Published last, once the socket and time-out are in place.
    fd_ = socket_.fd();
    return 0;
}

bool StreamClient::send(q7wire::FrameType type, const q7wire::ScatterBuffer& payload)
{
    std::lock_guard lock(mutex_);
    if (!socket_.valid() || broken_)
        return false;
    std::byte header[q7wire::kFrameHeaderSize];
    q7wire::encodeFrameHeader({type, payload.size()}, header);
    std::vector<iovec> segments = payload.segments();
    // The header goes in front, so header and payload are written by one sendAll.
    segments.insert(segments.begin(), iovec{header, sizeof header});
    try {
        socket_.sendAll(std::move(segments), timeout_);
        return true;
    } catch (const std::exception& e) {
        logError("the mesh stream failed: {}", e.what());
        broken_ = true;
        return false;
    }
}

} // namespace q7plugin
