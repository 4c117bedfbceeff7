// The renderer's listener on 127.0.0.1 and one thread per connection. A connection greets with
// its role: "control" (requests and replies) or "stream" (batches), and both sides prove the
// user's secret (q7wire/Greeting.h). A bad frame is logged and drops only its own connection.
//
// Until it has proved the secret a connection is only greeting, within one deadline for the whole
// greeting. The connections of the renderer's own user and those of every other user greet in two
// groups of at most kMaxGreetings each; a new connection of a full group drops the one of that
// group that has been greeting longest. So whatever another user connects never takes the place of
// the user's own connections, and only connections that proved the secret take the
// --max-connections slots.
#pragma once

#include "RendererOptions.h"
#include "SceneStore.h"
#include "q7wire/Socket.h"
#include "q7wire/SocketSource.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace v7ireduz {

class Server {
public:
    static constexpr size_t kMaxGreetings = 16;
    // The bound of a whole greeting: 5 s, or the frame time-out when that is shorter.
    static std::chrono::milliseconds greetingBound(std::chrono::milliseconds frameTimeout);

    // `secret`: what every greeting must prove (q7wire/UserSecret.h).
    Server(const RendererOptions& options, SceneStore& store, std::string secret);
    // Listens, reports readiness on --ready-fd, serves until shut down. The exit code.
    int run();

private:
    // Accepts one connection and starts its thread; the back-off to wait before the next try.
    std::chrono::milliseconds acceptOne(const q7wire::Socket& listener, std::chrono::milliseconds backoff);
    // A connection still greeting.
    struct Greeting {
        int fd;
        bool ownUser; // the peer's end is the renderer's user's
        bool dropped = false; // to make room for a newer one; guarded by greetingsMutex_
    };
    void serve(q7wire::Socket socket, std::shared_ptr<Greeting> greeting); // runs on the connection's thread
    // The greeting up to the client's proof. The Hello when the client proved the secret; no value
    // when the connection ended before greeting or was refused (answered and logged here).
    std::optional<nlohmann::json> greet(q7wire::Socket& socket, q7wire::SocketSource& source,
                                        std::chrono::steady_clock::time_point deadline, const std::string& peer,
                                        std::string& role);
    // Takes `greeting` off the list of connections still greeting; true when it was dropped.
    bool endGreeting(const std::shared_ptr<Greeting>& greeting);
    // The list of the greeting's group; guarded by greetingsMutex_.
    std::list<std::shared_ptr<Greeting>>& greetingsOf(const Greeting& greeting);
    void refuse(q7wire::Socket& socket, const std::string& reason, std::chrono::milliseconds within);
    // A connection that proved the secret, by its role.
    void serveGreeted(q7wire::Socket& socket, q7wire::SocketSource& source, const nlohmann::json& hello,
                      const std::string& peer, const std::string& role);
    void serveControl(q7wire::Socket& socket, q7wire::SocketSource& source, const std::string& token);
    void serveStream(q7wire::SocketSource& source, const std::string& token);
    [[noreturn]] void shutdown();
    // The user's secret, read again at every greeting in case the user made a new one since the
    // start (a file that can no longer be read leaves the one known).
    std::string currentSecret();

    const RendererOptions& options_;
    SceneStore& store_;
    std::atomic<int> listenerFd_{-1};
    std::atomic<bool> stopping_{false}; // the listener is closed and the process about to exit
    std::atomic<int> connections_{0}; // greeting or served
    std::atomic<int> served_{0};      // proved the secret: bounded by --max-connections
    std::mutex greetingsMutex_;
    // Oldest first, one list for the renderer's user and one for every other; guarded by greetingsMutex_.
    std::list<std::shared_ptr<Greeting>> ownGreetings_;
    std::list<std::shared_ptr<Greeting>> otherGreetings_;
    std::atomic<int64_t> lastActivity_{0};
    std::mutex secretMutex_;
    std::string secret_; // guarded by secretMutex_
};

} // namespace v7ireduz
