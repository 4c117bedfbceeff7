#include "RendererLink.h"

#include "Environment.h"
#include "Log.h"
#include "RendererLauncher.h"
#include "q7wire/Frames.h"
#include "q7wire/WireError.h"

#include <array>
#include <charconv>

namespace q7plugin {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

std::optional<std::array<uint32_t, 4>> parseVersion(const std::string& text)
{
    std::array<uint32_t, 4> parts{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.')
                return std::nullopt;
            ++at;
        }
        const auto [next, ec] = std::from_chars(at, end, parts[i]);
        if (ec != std::errc())
            return std::nullopt;
        at = next;
    }
    return parts;
}

} // namespace

bool versionAtLeast(const std::string& text, const std::string& floor)
{
    const auto value = parseVersion(text);
    const auto minimum = parseVersion(floor);
    return value && minimum && *value >= *minimum;
}

RendererLink::RendererLink(InstallFolder& installFolder, std::string token)
    : installFolder_(installFolder), token_(std::move(token))
{
}

bool RendererLink::connected() const
{
    std::lock_guard lock(mutex_);
    return socket_.valid();
}

std::string RendererLink::rendererVersion() const
{
    std::lock_guard lock(mutex_);
    return version_.empty() ? kExpectedRendererVersion : version_;
}

std::string RendererLink::linkedDocument() const
{
    std::lock_guard lock(mutex_);
    return document_;
}

int RendererLink::start(const std::string& document)
{
    std::lock_guard lock(mutex_);
    if (!installFolder_.executable()) {
        logError("the renderer is not installed: no executable \"{}\" in \"{}\"", InstallFolder::kExecutableName,
                 installFolder_.folder().string());
        return 1;
    }
    // A link left from a renderer that has since ended is replaced, once.
    std::optional<nlohmann::json> reply;
    if (socket_.valid() && !socket_.hungUp())
        reply = exchange({{"request", "link"}, {"document", document}});
    if (!reply) {
        socket_.close();
        if (const int code = connect(); code != 0)
            return code;
        reply = exchange({{"request", "link"}, {"document", document}});
    }
    if (!reply)
        return 8;
    const int code = reply->value("code", 8);
    if (code == 0)
        document_ = document;
    else
        logWarning("the renderer refused to link \"{}\": result {}", document, code);
    return code;
}

// Runs with mutex_ held.
int RendererLink::connect()
{
    const uint16_t port = environment::rendererPort();
    const auto timeout = environment::replyTimeout();
    q7wire::Socket socket;
    try {
        try {
            socket = q7wire::Socket::connect(kLoopback, port, timeout);
        } catch (const q7wire::SocketError& e) {
            if (e.kind() != q7wire::SocketError::Kind::Refused)
                throw;
            const std::filesystem::path logDir = environment::logDirectory();
            std::error_code ec;
            if (!logDir.empty())
                std::filesystem::create_directories(logDir, ec);
            const auto launched = RendererLauncher::launch(*installFolder_.executable(), port, timeout,
                                                           logDir.empty() ? logDir : logDir / "v7ireduz.log");
            switch (launched.outcome) {
            case RendererLauncher::Outcome::Ready:
                break;
            case RendererLauncher::Outcome::TimedOut:
                logError("{}", launched.message);
                return 2;
            case RendererLauncher::Outcome::SpawnFailed:
            case RendererLauncher::Outcome::Exited:
                logError("{}", launched.message);
                return 7;
            }
            socket = q7wire::Socket::connect(kLoopback, port, timeout);
        }
        q7wire::sendJsonFrame(socket, q7wire::FrameType::Hello,
                              {{"role", "control"}, {"client", "q7plugin"}, {"token", token_},
                               {"protocol", q7wire::kProtocolVersion}},
                              timeout);
        q7wire::SocketSource source(socket, timeout, 4096);
        const auto header = q7wire::readFrameHeader(source);
        if (header.type != q7wire::FrameType::HelloReply)
            throw q7wire::WireError("the renderer did not answer the greeting");
        const auto reply = q7wire::readJsonPayload(source, header);
        version_ = reply.value("version", std::string());
    } catch (const std::exception& e) {
        logError("cannot link to the renderer on port {}: {}", port, e.what());
        return 8;
    }
    if (!versionAtLeast(version_, kOldestLinkableVersion)) {
        logError("the renderer's version {} is older than {}; it must be updated", version_, kOldestLinkableVersion);
        return 3;
    }
    socket_ = std::move(socket);
    return 0;
}

std::optional<nlohmann::json> RendererLink::request(nlohmann::json request)
{
    std::lock_guard lock(mutex_);
    return exchange(std::move(request));
}

// Runs with mutex_ held. A failed exchange closes the link: a late reply must never be taken for
// the answer to a later request.
std::optional<nlohmann::json> RendererLink::exchange(nlohmann::json request)
{
    if (!socket_.valid())
        return std::nullopt;
    const uint64_t id = nextRequest_++;
    request["id"] = id;
    const auto timeout = environment::replyTimeout();
    try {
        q7wire::sendJsonFrame(socket_, q7wire::FrameType::Request, request, timeout);
        q7wire::SocketSource source(socket_, timeout, 4096);
        const auto header = q7wire::readFrameHeader(source);
        if (header.type != q7wire::FrameType::Reply)
            throw q7wire::WireError("the renderer sent something else than a reply");
        auto reply = q7wire::readJsonPayload(source, header);
        if (reply.value("id", uint64_t{0}) != id)
            throw q7wire::WireError("the renderer answered another request");
        return reply;
    } catch (const std::exception& e) {
        logError("the link to the renderer failed during \"{}\": {}", request.value("request", std::string()), e.what());
        socket_.close();
        return std::nullopt;
    }
}

} // namespace q7plugin

