/*
 * Listens on loopback and gives each accepted connection its own detached thread. A connection
 * must first send a greeting that proves the user's secret within one bound; connections still
 * greeting are capped per kind of peer (same user or another), and the oldest is shut down when a
 * new one would exceed kMaxGreetings. A greeted control connection then exchanges request and
 * reply frames through ControlRequests, while a stream connection sends operation frames that
 * PendingBatches holds per session until a commit frame hands them to SceneStore::applyBatch.
 * Counters of open and served connections drive the idle exit and the connection limit.
 */
#include "Server.h"

#include "ControlRequests.h"
#include "PeerUser.h"
#include "PendingBatches.h"
#include "common/fmtExternTemplates.h"
#include "q7wire/BoundedReader.h"
#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/SocketSource.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"

#include <algorithm>
#include <fmt/format.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace v7ireduz {

namespace {

// Seconds of the steady clock, meaningful only as differences, as in the idle-exit check.
int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A text member of a greeting or request; absent gives the empty text, any other type is a
// malformed frame.
std::string textField(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end())
        return {};
    if (!found->is_string())
        throw q7wire::WireError(fmt::format("bad value: \"{}\" must be a text, not {}", name, found->type_name()));
    return found->get<std::string>();
}

} // namespace

// Example: a frame timeout of 2000 ms gives a 2000 ms greeting bound, 8000 ms gives 5000 ms, and
// 8000 ms under a sanitizer gives 15000 ms.
std::chrono::milliseconds Server::greetingBound(std::chrono::milliseconds frameTimeout)
{
    // A build with a sanitizer runs a few times slower; its greetings get as much longer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kSlowdown = 3;
#else
    constexpr int kSlowdown = 1;
#endif
    return kSlowdown * std::min(frameTimeout, std::chrono::milliseconds(5000));
}

Server::Server(const RendererOptions& options, SceneStore& store, std::string secret)
    : options_(options), store_(store), secret_(std::move(secret))
{
}

// The file is read again for every greeting, so a changed secret holds without a restart; when it
// cannot be read, the error is logged and the last known secret still holds. The lock keeps
// concurrent greetings from updating secret_ at once.
std::string Server::currentSecret()
{
    std::lock_guard lock(secretMutex_);
    try {
        std::string current = q7wire::loadUserSecret(options_.secretFile);
        if (!q7wire::sameSecret(current, secret_)) {
            spdlog::info("the user's secret in {} changed; the new one holds", options_.secretFile.string());
            secret_ = std::move(current);
        }
    } catch (const q7wire::SecretError& e) {
        spdlog::error("{}", e.what());
    }
    return secret_;
}

// Returns 1 when the port cannot be taken and 0 after an idle exit; a shutdown request ends the
// process elsewhere, so this loop never returns for it.
int Server::run()
{
    q7wire::Socket listener;
    try {
        listener = q7wire::Socket::listenLoopback(options_.port);
    } catch (const q7wire::SocketError& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
    spdlog::info("V7 Ireduz {} listening on 127.0.0.1:{}", store_.state().version, listener.localPort());
    listenerFd_ = listener.fd();
    if (options_.readyFd >= 0) {
        // One byte is written and the descriptor closed, so whoever waits on it sees readiness
        // followed by end of file.
        const char ready = 'R';
        if (::write(options_.readyFd, &ready, 1) != 1)
            spdlog::warn("could not report readiness on fd {}", options_.readyFd);
        ::close(options_.readyFd);
    }
    lastActivity_ = nowSeconds();
    // Grows while accept fails (out of file descriptors, say) and resets once it works again.
    std::chrono::milliseconds backoff{0};
    for (;;) {
        pollfd p{listener.fd(), POLLIN, 0};
        // The one-second poll timeout lets the idle check below run even when nobody connects.
        const int n = ::poll(&p, 1, 1000);
        // Once stopping, the listener is shut down and nothing is accepted any more; the loop only
        // sleeps until shutdown() ends the process.
        if (stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (n > 0)
            backoff = acceptOne(listener, backoff);
        // Example: with idleExitS 30, no connections, and the last activity at 100 s, the server
        // exits once the clock reaches 130 s.
        if (options_.idleExitS > 0 && connections_ == 0 && nowSeconds() - lastActivity_ >= options_.idleExitS) {
            spdlog::info("no connection for {} s; exiting", options_.idleExitS);
            return 0;
        }
    }
}

// Example of the backoff: successive failures sleep 10, 20, 40 ms and so on, capped at 1000 ms;
// only the first failure of a run is logged, and a success returns zero, which resets it.
std::chrono::milliseconds Server::acceptOne(const q7wire::Socket& listener, std::chrono::milliseconds backoff)
{
    q7wire::Socket socket;
    try {
        socket = listener.accept();
    } catch (const q7wire::SocketError& e) {
        const auto next = std::clamp(backoff * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
        if (backoff.count() == 0)
            spdlog::error("{}; trying again in a moment", e.what());
        std::this_thread::sleep_for(next);
        return next;
    }
    if (backoff.count() != 0)
        spdlog::info("accepting connections again");
    // A peer whose user cannot be found counts as another user.
    auto greeting = std::make_shared<Greeting>(Greeting{socket.fd(), peerUser(socket) == ::geteuid()});
    {
        std::lock_guard lock(greetingsMutex_);
        auto& greetings = greetingsOf(*greeting);
        // dropped is set before the shutdown, so the dropped thread's endGreeting returns true and
        // it logs why it ended.
        if (greetings.size() >= kMaxGreetings) {
            // Its thread sees its connection end and logs why.
            const auto& oldest = greetings.front();
            oldest->dropped = true;
            ::shutdown(oldest->fd, SHUT_RDWR);
            greetings.pop_front();
        }
        greetings.push_back(greeting);
    }
    // Counted before the thread starts, so the idle exit cannot fire for a connection that has
    // been accepted but not yet served.
    ++connections_;
    try {
        std::thread([this, s = std::move(socket), greeting]() mutable { serve(std::move(s), greeting); }).detach();
    } catch (const std::system_error& e) {
        endGreeting(greeting);
        --connections_;
        spdlog::error("connection refused: no thread for it ({})", e.what());
    }
    return {};
}

// list::remove does nothing when the greeting is already gone, so this may be called several
// times: once when the greeting ends and again when the connection ends.
bool Server::endGreeting(const std::shared_ptr<Greeting>& greeting)
{
    std::lock_guard lock(greetingsMutex_);
    greetingsOf(*greeting).remove(greeting);
    return greeting->dropped;
}

std::list<std::shared_ptr<Server::Greeting>>& Server::greetingsOf(const Greeting& greeting)
{
    return greeting.ownUser ? ownGreetings_ : otherGreetings_;
}

void Server::refuse(q7wire::Socket& socket, const std::string& reason, std::chrono::milliseconds within)
{
    // Code -1 marks a refusal, apart from the result codes that the store gives to a stream
    // greeting.
    q7wire::sendJsonFrame(socket, q7wire::FrameType::HelloReply, {{"code", -1}, {"error", "refused: " + reason}}, within);
}

std::optional<nlohmann::json> Server::greet(q7wire::Socket& socket, q7wire::SocketSource& source,
                                            std::chrono::steady_clock::time_point deadline, const std::string& peer,
                                            std::string& role)
{
    // Rounded up and never negative, so a remainder under a millisecond does not turn into a zero
    // wait before the deadline.
    const auto left = [&] {
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(0));
    };
    // No greeting, returned as nullopt, when the peer closes before a frame arrives.
    const auto header = q7wire::readFrameHeaderOrEnd(source, left());
    if (!header)
        return std::nullopt;
    if (header->type != q7wire::FrameType::Hello)
        throw q7wire::WireError(fmt::format("expected a greeting, got frame type {}", static_cast<int>(header->type)));
    nlohmann::json hello = q7wire::readJsonPayload(source, *header, q7wire::kMaxGreetingPayload);
    role = textField(hello, "role");
    // token and client are only checked for being text here; serveGreeted reads them.
    textField(hello, "token");
    textField(hello, "client");
    if (role != "control" && role != "stream")
        throw q7wire::WireError(fmt::format("unknown role \"{}\"", role));
    // Told why, so that a client of another user, or one that only knows the secret's old form, sees
    // a clear refusal.
    constexpr const char* kNotProved = "the greeting does not prove this user's secret";
    // The challenge runs only for a nonce of valid form, since the nonce check comes first in the
    // condition.
    if (!q7wire::isNonce(textField(hello, "nonce")) || !q7wire::challengeClient(socket, source, hello, currentSecret(), left())) {
        spdlog::warn("connection from {} ({}) refused: {}", peer, role, kNotProved);
        refuse(socket, kNotProved, left());
        return std::nullopt;
    }
    return hello;
}

void Server::serve(q7wire::Socket socket, std::shared_ptr<Greeting> greeting)
{
    const std::string peer = socket.peerName();
    std::string role = "?";
    // The whole greeting must arrive within one bound; after it, the rest of every frame once its
    // first byte came, while a connection may idle between frames for as long as it likes.
    const std::chrono::milliseconds frameTimeout(options_.frameTimeoutMs);
    const std::chrono::milliseconds greetingTimeout = greetingBound(frameTimeout);
    const auto greetingDeadline = std::chrono::steady_clock::now() + greetingTimeout;
    // The source starts with the single greeting deadline, and boundEachWait later switches it to
    // a timeout per wait.
    q7wire::SocketSource source(socket, greetingDeadline);
    bool greeted = false;
    bool served = false;
    try {
        const auto hello = greet(socket, source, greetingDeadline, peer, role);
        greeted = true;
        // A greeting that was dropped as the oldest is not served, even though its hello arrived.
        if (!endGreeting(greeting) && hello) {
            // fetch_add counts before comparing. Example: with maxConnections 4 and three served,
            // it returns 3 and this one is served; the next one gets 4, is refused, and undoes its
            // count.
            if (served_.fetch_add(1) >= options_.maxConnections) {
                --served_;
                spdlog::warn("connection from {} refused: already {} connections", peer, options_.maxConnections);
                refuse(socket, fmt::format("the renderer serves {} connections already", options_.maxConnections),
                       frameTimeout);
            } else {
                served = true;
                source.boundEachWait(frameTimeout);
                serveGreeted(socket, source, *hello, peer, role);
            }
        }
    } catch (const q7wire::WireError& e) {
        spdlog::error("bad frame from {} ({}): {}; connection dropped", peer, role, e.what());
    } catch (const q7wire::SocketError& e) {
        // A dropped greeting is checked first, since the shutdown of its socket surfaces here as a
        // socket error.
        if (!greeted && endGreeting(greeting))
            spdlog::warn("connection from {} ({}) dropped: {} connections were still greeting", peer, role, kMaxGreetings);
        else if (e.kind() == q7wire::SocketError::Kind::Closed)
            spdlog::error("bad frame from {} ({}): truncated frame ({}); connection dropped", peer, role, e.what());
        else if (e.kind() == q7wire::SocketError::Kind::TimedOut && !greeted)
            spdlog::error("bad frame from {} ({}): no whole greeting within {} ms; connection dropped", peer, role,
                          greetingTimeout.count());
        else if (e.kind() == q7wire::SocketError::Kind::TimedOut)
            spdlog::error("bad frame from {} ({}): no whole frame within {} ms; connection dropped",
                          peer, role, options_.frameTimeoutMs);
        else
            spdlog::error("connection from {} ({}) failed: {}", peer, role, e.what());
    } catch (const std::bad_alloc&) {
        spdlog::error("bad frame from {} ({}): more memory than available; connection dropped", peer, role);
    } catch (const std::exception& e) {
        spdlog::error("bad frame from {} ({}): {}; connection dropped", peer, role, e.what());
    }
    // The slot is free before the peer sees the close, so it can connect again at once.
    endGreeting(greeting);
    if (served)
        --served_;
    // The activity time is set before the connection count drops, so the idle exit counts from
    // this close.
    lastActivity_ = nowSeconds();
    --connections_;
    socket.close();
}

// A control connection is always answered with code 0; a stream gets the store's greeting code,
// and a non-zero code ends the connection after its reply.
void Server::serveGreeted(q7wire::Socket& socket, q7wire::SocketSource& source, const nlohmann::json& hello,
                          const std::string& peer, const std::string& role)
{
    const std::string token = textField(hello, "token");
    const std::chrono::milliseconds frameTimeout(options_.frameTimeoutMs);
    if (role == "control") {
        q7wire::sendJsonFrame(socket, q7wire::FrameType::HelloReply,
                              {{"code", 0}, {"version", store_.state().version}, {"pid", ::getpid()}}, frameTimeout);
        serveControl(socket, source, token);
        return;
    }
    const int code = store_.streamGreeting();
    // Registered before the answer: a status asked right after it must find the stream.
    if (code == 0)
        store_.streamOpened(token);
    try {
        q7wire::sendJsonFrame(socket, q7wire::FrameType::HelloReply, {{"code", code}, {"version", store_.state().version}},
                              frameTimeout);
        if (code == 0) {
            spdlog::info("mesh stream from {} (client \"{}\")", peer, textField(hello, "client"));
            serveStream(source, token);
        }
    } catch (...) {
        // streamOpened and streamClosed stay paired on every path, including a failed reply or a
        // failed stream, before the error goes on.
        if (code == 0)
            store_.streamClosed(token);
        throw;
    }
    if (code == 0)
        store_.streamClosed(token);
}

void Server::serveControl(q7wire::Socket& socket, q7wire::SocketSource& source, const std::string& token)
{
    ControlRequests requests(store_, token);
    // Reading a header has no time bound, so a connection may idle between requests; a stall holds
    // each request after its header arrives.
    while (const auto header = q7wire::readFrameHeaderOrEnd(source, std::nullopt)) {
        store_.waitWhileStalled();
        if (header->type != q7wire::FrameType::Request)
            throw q7wire::WireError(fmt::format("expected a request, got frame type {}", static_cast<int>(header->type)));
        const auto request = q7wire::readJsonPayload(source, *header);
        // A renderer shutting down answers nobody any more: the client sees its connection close
        // and starts or finds another renderer rather than talking to one about to exit.
        if (stopping_)
            return;
        // What every request carries must have its type; the fields of one kind of request are
        // checked by its answer.
        textField(request, "request");
        textField(request, "document");
        nlohmann::json reply = requests.answer(request);
        // The id is echoed so that the client can match this reply to its request.
        if (request.contains("id"))
            reply["id"] = request["id"];
        // Once the client has its answer nothing may connect to this renderer any more: a start
        // that follows at once must find the port free, not a renderer about to exit.
        if (requests.shutdownRequested() && listenerFd_ >= 0) {
            // Set before the reply goes out, so the accept loop stops taking connections from then
            // on.
            stopping_ = true;
            ::shutdown(listenerFd_, SHUT_RDWR);
        }
        // A reader that stops reading is dropped after the frame time-out rather than holding
        // this thread for good.
        q7wire::sendJsonFrame(socket, q7wire::FrameType::Reply, reply, std::chrono::milliseconds(options_.frameTimeoutMs));
        // The process ends only after the reply has been sent.
        if (requests.shutdownRequested())
            shutdown();
    }
}

void Server::serveStream(q7wire::SocketSource& source, const std::string& token)
{
    PendingBatches pending;
    while (const auto header = q7wire::readFrameHeaderOrEnd(source, std::nullopt)) {
        store_.waitWhileStalled();
        // The length is checked before any payload is read, so an oversized frame is refused
        // before it is buffered.
        if (header->length > options_.maxBatchBytes)
            throw q7wire::WireError(fmt::format("wrong length: a frame of {} bytes exceeds the limit of {}", header->length,
                                                options_.maxBatchBytes));
        q7wire::BoundedReader in(source, header->length);
        if (header->type == q7wire::FrameType::Ops) {
            // An operations frame holds the session, a count, then exactly that many operations;
            // leftover bytes drop the connection.
            const auto session = in.value<uint64_t>("session");
            const auto count = in.value<uint32_t>("operation count");
            in.require(uint64_t{count} * 1, "operations");
            q7wire::SmallMeshBlocks shared(header->length);
            for (uint32_t i = 0; i < count; ++i)
                pending.add(session, q7wire::decodeStreamOp(in, &shared));
            if (in.remaining() != 0)
                throw q7wire::WireError(fmt::format("wrong length: {} bytes left over after the operations", in.remaining()));
        } else if (header->type == q7wire::FrameType::Commit) {
            q7wire::Commit commit = q7wire::decodeCommit(in);
            // A commit takes only its own session's pending operations; those of other sessions
            // stay pending.
            std::vector<q7wire::Op> ops = pending.take(commit.session);
            store_.applyBatch(token, std::move(commit), std::move(ops));
        } else {
            throw q7wire::WireError(fmt::format("expected operations or a commit, got frame type {}", static_cast<int>(header->type)));
        }
    }
}

void Server::shutdown()
{
    spdlog::info("shutting down on request");
    // Flushed first because _exit runs no destructors or exit handlers, so buffered log lines
    // would otherwise be lost.
    spdlog::default_logger()->flush();
    ::_exit(0);
}

} // namespace v7ireduz
