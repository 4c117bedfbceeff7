// The mesh streaming connection (Q7InitTesslineClient): one per process, shared by every sync
// session. Q7SendRaw hands its batch over and returns; the sender thread writes the batches in
// order straight from their arrays and frees each once written.
// Thread-safe.
#pragma once

#include "SendProgress.h"
#include "q7wire/SceneOps.h"
#include "q7wire/Socket.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace q7plugin {

struct OutgoingBatch {
    q7wire::Batch batch;
    std::shared_ptr<SendProgress> progress;
};

class StreamClient {
public:
    explicit StreamClient(std::string token);
    ~StreamClient();
    StreamClient(const StreamClient&) = delete;
    StreamClient& operator=(const StreamClient&) = delete;

    // Keeps a healthy connection, else connects anew. A result code: 0, or the renderer's
    // refusal (4 rendering, 5 updating), or 8 when it cannot be reached.
    int connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                const std::string& clientName);
    // Usable: connected, no write failed and the renderer has not closed its end.
    bool usable() const;
    // Gives the batch back when the connection is not usable.
    std::unique_ptr<OutgoingBatch> enqueue(std::unique_ptr<OutgoingBatch> batch);

private:
    void run(); // runs on the sender thread
    void stop();
    void fail(std::unique_lock<std::mutex>& lock);

    const std::string token_;
    std::mutex connectMutex_; // serialises connect(); taken before mutex_
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // guarded by mutex_
    q7wire::Socket socket_;
    std::chrono::milliseconds timeout_{0};
    std::deque<std::unique_ptr<OutgoingBatch>> queue_;
    bool broken_ = false;
    bool stopping_ = false;
    std::thread sender_;
};

} // namespace q7plugin
