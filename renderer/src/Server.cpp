#include "Server.h"

#include "ControlRequests.h"
#include "PendingBatches.h"
#include "q7wire/BoundedReader.h"
#include "q7wire/Frames.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/SocketSource.h"
#include "q7wire/WireError.h"

#include <fmt/format.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <thread>
#include <unistd.h>

namespace v7ireduz {

namespace {

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

Server::Server(const RendererOptions& options, SceneStore& store) : options_(options), store_(store) {}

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
    if (options_.readyFd >= 0) {
        const char ready = 'R';
        if (::write(options_.readyFd, &ready, 1) != 1)
            spdlog::warn("could not report readiness on fd {}", options_.readyFd);
        ::close(options_.readyFd);
    }
    lastActivity_ = nowSeconds();
    for (;;) {
        pollfd p{listener.fd(), POLLIN, 0};
        const int n = ::poll(&p, 1, 1000);
        if (n > 0) {
            q7wire::Socket socket = listener.accept();
            ++connections_;
            std::thread([this, s = std::move(socket)]() mutable { serve(std::move(s)); }).detach();
        }
        if (options_.idleExitS > 0 && connections_ == 0 && nowSeconds() - lastActivity_ >= options_.idleExitS) {
            spdlog::info("no connection for {} s; exiting", options_.idleExitS);
            return 0;
        }
    }
}

void Server::serve(q7wire::Socket socket)
{
    const std::string peer = socket.peerName();
    std::string role = "?";
    q7wire::SocketSource source(socket, std::nullopt);
    try {
        const auto header = q7wire::readFrameHeaderOrEnd(source);
        if (header) {
            if (header->type != q7wire::FrameType::Hello)
                throw q7wire::WireError(fmt::format("expected a greeting, got frame type {}", static_cast<int>(header->type)));
            const auto hello = q7wire::readJsonPayload(source, *header);
            role = hello.value("role", std::string());
            const std::string token = hello.value("token", std::string());
            if (role == "control") {
                q7wire::sendJsonFrame(socket, q7wire::FrameType::HelloReply,
                                      {{"code", 0}, {"version", store_.state().version}, {"pid", ::getpid()}}, std::nullopt);
                serveControl(socket, source, token);
            } else if (role == "stream") {
                const int code = store_.streamGreeting();
                // Registered before the answer: a status asked right after it must find the stream.
                if (code == 0)
                    store_.streamOpened(token);
                try {
                    q7wire::sendJsonFrame(socket, q7wire::FrameType::HelloReply,
                                          {{"code", code}, {"version", store_.state().version}}, std::nullopt);
                    if (code == 0) {
                        spdlog::info("mesh stream from {} (client \"{}\")", peer, hello.value("client", std::string()));
                        serveStream(source, token);
                    }
                } catch (...) {
                    if (code == 0)
                        store_.streamClosed(token);
                    throw;
                }
                if (code == 0)
                    store_.streamClosed(token);
            } else {
                throw q7wire::WireError(fmt::format("unknown role \"{}\"", role));
            }
        }
    } catch (const q7wire::WireError& e) {
        spdlog::error("bad frame from {} ({}): {}; connection dropped", peer, role, e.what());
    } catch (const q7wire::SocketError& e) {
        if (e.kind() == q7wire::SocketError::Kind::Closed)
            spdlog::error("bad frame from {} ({}): truncated frame ({}); connection dropped", peer, role, e.what());
        else
            spdlog::error("connection from {} ({}) failed: {}", peer, role, e.what());
    } catch (const std::bad_alloc&) {
        spdlog::error("bad frame from {} ({}): more memory than available; connection dropped", peer, role);
    }
    socket.close();
    lastActivity_ = nowSeconds();
    --connections_;
}

void Server::serveControl(q7wire::Socket& socket, q7wire::SocketSource& source, const std::string& token)
{
    ControlRequests requests(store_, token);
    while (const auto header = q7wire::readFrameHeaderOrEnd(source)) {
        store_.waitWhileStalled();
        if (header->type != q7wire::FrameType::Request)
            throw q7wire::WireError(fmt::format("expected a request, got frame type {}", static_cast<int>(header->type)));
        const auto request = q7wire::readJsonPayload(source, *header);
        nlohmann::json reply = requests.answer(request);
        if (request.contains("id"))
            reply["id"] = request["id"];
        q7wire::sendJsonFrame(socket, q7wire::FrameType::Reply, reply, std::nullopt);
        if (requests.shutdownRequested())
            shutdown();
    }
}

void Server::serveStream(q7wire::SocketSource& source, const std::string& token)
{
    PendingBatches pending;
    while (const auto header = q7wire::readFrameHeaderOrEnd(source)) {
        store_.waitWhileStalled();
        if (header->length > options_.maxBatchBytes)
            throw q7wire::WireError(fmt::format("wrong length: a frame of {} bytes exceeds the limit of {}", header->length,
                                                options_.maxBatchBytes));
        q7wire::BoundedReader in(source, header->length);
        if (header->type == q7wire::FrameType::Ops) {
            const auto session = in.value<uint64_t>("session");
            const auto count = in.value<uint32_t>("operation count");
            in.require(uint64_t{count} * 1, "operations");
            for (uint32_t i = 0; i < count; ++i)
                pending.add(session, q7wire::decodeStreamOp(in));
            if (in.remaining() != 0)
                throw q7wire::WireError(fmt::format("wrong length: {} bytes left over after the operations", in.remaining()));
        } else if (header->type == q7wire::FrameType::Commit) {
            q7wire::Commit commit = q7wire::decodeCommit(in);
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
    spdlog::default_logger()->flush();
    ::_exit(0);
}

} // namespace v7ireduz
