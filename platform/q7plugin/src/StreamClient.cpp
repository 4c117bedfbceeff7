#include "StreamClient.h"

#include "Log.h"
#include "q7wire/Frames.h"
#include "q7wire/OpEncoder.h"
#include "q7wire/WireError.h"

namespace q7plugin {

StreamClient::StreamClient(std::string token) : token_(std::move(token)) {}

StreamClient::~StreamClient()
{
    stop();
}

void StreamClient::stop()
{
    std::thread sender;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        socket_.shutdown();
        sender = std::move(sender_);
    }
    wake_.notify_all();
    if (sender.joinable())
        sender.join();
    std::unique_lock lock(mutex_);
    fail(lock);
    socket_.close();
    stopping_ = false;
}

bool StreamClient::usable() const
{
    std::lock_guard lock(mutex_);
    return socket_.valid() && !broken_ && !socket_.hungUp();
}

int StreamClient::connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                          const std::string& clientName)
{
    std::lock_guard connectLock(connectMutex_);
    if (usable())
        return 0;
    stop();
    q7wire::Socket socket;
    int code = 8;
    try {
        socket = q7wire::Socket::connect(host, port, timeout);
        q7wire::sendJsonFrame(socket, q7wire::FrameType::Hello,
                              {{"role", "stream"}, {"client", clientName}, {"token", token_},
                               {"protocol", q7wire::kProtocolVersion}},
                              timeout);
        q7wire::SocketSource source(socket, timeout, 4096);
        const auto header = q7wire::readFrameHeader(source);
        if (header.type != q7wire::FrameType::HelloReply)
            throw q7wire::WireError("the renderer did not answer the greeting");
        code = q7wire::readJsonPayload(source, header).value("code", 8);
    } catch (const std::exception& e) {
        logError("cannot open the mesh stream to {}:{}: {}", host, port, e.what());
        return 8;
    }
    if (code != 0) {
        logWarning("the renderer refused the mesh stream: result {}", code);
        return code;
    }
    std::lock_guard lock(mutex_);
    socket_ = std::move(socket);
    timeout_ = timeout;
    broken_ = false;
    sender_ = std::thread([this] { run(); });
    return 0;
}

std::unique_ptr<OutgoingBatch> StreamClient::enqueue(std::unique_ptr<OutgoingBatch> batch)
{
    {
        std::lock_guard lock(mutex_);
        if (!socket_.valid() || broken_ || stopping_)
            return batch;
        queue_.push_back(std::move(batch));
    }
    wake_.notify_all();
    return nullptr;
}

// Runs with mutex_ held: every waiting session learns that its batches are lost.
void StreamClient::fail(std::unique_lock<std::mutex>& lock)
{
    broken_ = true;
    auto lost = std::move(queue_);
    queue_.clear();
    lock.unlock();
    for (auto& batch : lost) {
        std::lock_guard progressLock(batch->progress->mutex);
        batch->progress->failed = true;
        batch->progress->changed.notify_all();
    }
    lock.lock();
}

void StreamClient::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        std::unique_ptr<OutgoingBatch> next = std::move(queue_.front());
        queue_.pop_front();
        const auto timeout = timeout_;
        lock.unlock();

        bool written = true;
        try {
            q7wire::ScatterBuffer payload;
            q7wire::encodeBatch(payload, next->batch);
            std::byte header[q7wire::kFrameHeaderSize];
            q7wire::encodeFrameHeader({q7wire::FrameType::Batch, payload.size()}, header);
            std::vector<iovec> segments = payload.segments();
            segments.insert(segments.begin(), iovec{header, sizeof header});
            socket_.sendAll(std::move(segments), timeout);
        } catch (const std::exception& e) {
            logError("the mesh stream failed while sending batch {} of session {}: {}", next->batch.seq,
                     next->batch.session, e.what());
            written = false;
        }
        {
            std::lock_guard progressLock(next->progress->mutex);
            if (written)
                next->progress->written = next->batch.seq;
            else
                next->progress->failed = true;
            next->progress->changed.notify_all();
        }
        next.reset(); // the batch's memory goes back before the next one is taken

        lock.lock();
        if (!written) {
            fail(lock);
            return;
        }
    }
}

} // namespace q7plugin
