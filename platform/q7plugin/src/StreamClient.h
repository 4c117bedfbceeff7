// The mesh streaming connection (Q7InitTesslineClient): one per process, shared by every sync
// session. Frames are written whole, one at a time, by the calling thread, large arrays straight
// from the caller's memory. A failed write breaks the stream for good (until the next connect).
// Thread-safe.
#pragma once

#include "q7wire/ScatterBuffer.h"
#include "q7wire/Socket.h"
#include "q7wire/WireFormat.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace q7plugin {

class StreamClient {
public:
    explicit StreamClient(std::string token) : token_(std::move(token)) {}

    // Keeps a healthy connection, else connects anew. A result code: 0, the renderer's refusal
    // (4 rendering, 5 updating), or 8 when it cannot be reached.
    int connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                const std::string& clientName);
    // Connected, no write failed and the renderer has not closed its end. Never blocks.
    bool usable() const;
    // A write has failed on this connection: every further one fails at once. Never blocks.
    bool knownBroken() const { return broken_.load(); }
    // Writes one frame; false when it could not be written whole within the time-out.
    bool send(q7wire::FrameType type, const q7wire::ScatterBuffer& payload);

private:
    const std::string token_;
    std::mutex mutex_; // one frame at a time
    // guarded by mutex_
    q7wire::Socket socket_;
    std::chrono::milliseconds timeout_{0};
    // readable without mutex_, so usable() never waits behind a long write
    std::atomic<int> fd_{-1};
    std::atomic<bool> broken_{false};
};

} // namespace q7plugin
