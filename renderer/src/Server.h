// The renderer's listener on 127.0.0.1 and one thread per connection. A connection greets with
// its role: "control" (requests and replies) or "stream" (batches). A bad frame is logged and
// drops only its own connection.
#pragma once

#include "RendererOptions.h"
#include "SceneStore.h"
#include "q7wire/Socket.h"
#include "q7wire/SocketSource.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace v7ireduz {

class Server {
public:
    // `secret`: what every greeting must carry (q7wire/UserSecret.h).
    Server(const RendererOptions& options, SceneStore& store, std::string secret);
    // Listens, reports readiness on --ready-fd, serves until shut down. The exit code.
    int run();

private:
    // Accepts one connection and starts its thread; the back-off to wait before the next try.
    std::chrono::milliseconds acceptOne(const q7wire::Socket& listener, std::chrono::milliseconds backoff);
    void serve(q7wire::Socket socket);   // runs on the connection's thread
    void serveControl(q7wire::Socket& socket, q7wire::SocketSource& source, const std::string& token);
    void serveStream(q7wire::SocketSource& source, const std::string& token);
    [[noreturn]] void shutdown();
    // True when `presented` is the user's secret; the file is read again once before refusing, in
    // case the user made a new one since the start.
    bool authorised(const std::string& presented);

    const RendererOptions& options_;
    SceneStore& store_;
    std::atomic<int> listenerFd_{-1};
    std::atomic<bool> stopping_{false}; // the listener is closed and the process about to exit
    std::atomic<int> connections_{0};
    std::atomic<int64_t> lastActivity_{0};
    std::mutex secretMutex_;
    std::string secret_; // guarded by secretMutex_
};

} // namespace v7ireduz
