/*
 * Keeps the single control connection to the renderer and runs request-reply exchanges over it
 * under one mutex. start() links a document, reusing an open connection or else calling connect().
 * connect() starts the renderer when nothing listens on the port, greets it and checks its
 * version. Every public call fixes its deadline before taking the lock, so waiting for the lock,
 * launching, greeting and exchanging share one timeout. exchange() tags each request with a fresh
 * id and returns a reply only after checking its id, code and error; any failure closes the
 * socket.
 */
#include "RendererLink.h"

#include "Environment.h"
#include "Log.h"
#include "RendererGreeting.h"
#include "RendererLauncher.h"
#include "q7wire/Frames.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"

#include <array>
#include <algorithm>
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

std::chrono::milliseconds left(std::chrono::steady_clock::time_point deadline)
{
    // Rounded up so that 0.3 ms left still waits 1 ms rather than 0; clamped at 0 once the
    // deadline has passed.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(ms, std::chrono::milliseconds(0));
}

} // namespace

std::optional<int> replyCode(const nlohmann::json& reply)
{
    const auto code = reply.find("code");
    // Only a JSON integer counts: 1.0 or "1" is rejected, as is 11 or -2.
    if (code == reply.end() || !code->is_number_integer())
        return std::nullopt;
    const int64_t value = code->get<int64_t>();
    if (value < -1 || value > 10)
        return std::nullopt;
    return static_cast<int>(value);
}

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

std::string RendererLink::rendererVersion()
{
    const Deadline deadline = std::chrono::steady_clock::now() + environment::replyTimeout();
    std::lock_guard lock(mutex_);
    if (socket_.valid()) {
        // A reply without a readable version leaves the one reported before.
        const auto reply = exchange({{"request", "info"}}, deadline);
        if (reply && reply->is_object()) {
            const auto state = reply->find("state");
            if (state != reply->end() && state->is_object()) {
                const auto version = state->find("version");
                if (version != state->end() && version->is_string())
                    version_ = version->get<std::string>();
            }
        }
    }
    return version_.empty() ? kExpectedRendererVersion : version_;
}

std::string RendererLink::linkedDocument() const
{
    std::lock_guard lock(mutex_);
    return document_;
}

int RendererLink::start(const std::string& document)
{
    // One bound for the whole start: a stale link, starting the renderer, greeting and linking.
    const Deadline deadline = std::chrono::steady_clock::now() + environment::replyTimeout();
    std::lock_guard lock(mutex_);
    if (!installFolder_.executable()) {
        logError("the renderer is not installed: no executable \"{}\" in \"{}\"", InstallFolder::kExecutableName,
                 installFolder_.folder().string());
        return 1;
    }
    // A link left from a renderer that has since ended is replaced, once.
    std::optional<nlohmann::json> reply;
    // An open socket that hungUp() reports goes straight to reconnecting; a failed exchange on a
    // valid socket closes it and also leads to one reconnect.
    if (socket_.valid() && !socket_.hungUp())
        reply = exchange({{"request", "link"}, {"document", document}}, deadline);
    if (!reply) {
        socket_.close();
        if (const int code = connect(deadline); code != 0)
            return code;
        reply = exchange({{"request", "link"}, {"document", document}}, deadline);
    }
    // Results of start: 1 when not installed; 2, 3, 7 or 8 from connect; 8 when the fresh link
    // also fails; otherwise the renderer's own code.
    if (!reply)
        return 8;
    // exchange returns only replies that replyCode accepts, so this dereference always has a
    // value; only result 0 records the document as linked.
    const int code = *replyCode(*reply);
    if (code == 0)
        document_ = document;
    else
        logWarning("the renderer refused to link \"{}\": result {}", document, code);
    return code;
}

// Runs with mutex_ held.
int RendererLink::connect(Deadline deadline)
{
    const uint16_t port = environment::rendererPort();
    q7wire::Socket socket;
    try {
        // Made here on first use, before a renderer is started that would make its own.
        const std::string secret = q7wire::loadUserSecret(q7wire::userSecretFile());
        try {
            socket = q7wire::Socket::connect(kLoopback, port, left(deadline));
        } catch (const q7wire::SocketError& e) {
            // Only a refused connection means nothing listens and a renderer should be started; a
            // timeout or other socket error is rethrown and ends as result 8.
            if (e.kind() != q7wire::SocketError::Kind::Refused)
                throw;
            const std::filesystem::path logDir = environment::logDirectory();
            std::error_code ec;
            // A failure to create the log folder is ignored; an empty folder sends the renderer's
            // output to /dev/null.
            if (!logDir.empty())
                std::filesystem::create_directories(logDir, ec);
            const auto launched = RendererLauncher::launch(*installFolder_.executable(), port, left(deadline),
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
            // The launcher reports Ready only after the renderer signalled that it listens, so one
            // more connect is expected to succeed.
            socket = q7wire::Socket::connect(kLoopback, port, left(deadline));
        }
        const GreetingAnswer answer = greetRenderer(socket, "control", "q7plugin", token_, secret, deadline);
        const auto version = answer.reply.find("version");
        // The greeting must end with code 0 and a version text of at most 64 characters; anything
        // else is treated as a malformed answer, result 8.
        if (answer.code != 0 || version == answer.reply.end() || !version->is_string() ||
            version->get_ref<const std::string&>().size() > 64)
            throw q7wire::WireError("the renderer's answer to the greeting is malformed");
        // version_ is kept even when the check below rejects it, so rendererVersion() then reports
        // the too-old version.
        version_ = version->get<std::string>();
    } catch (const std::exception& e) {
        logError("cannot link to the renderer on port {}: {}", port, e.what());
        return 8;
    }
    if (!versionAtLeast(version_, kOldestLinkableVersion)) {
        logError("the renderer's version {} is older than {}; it must be updated", version_, kOldestLinkableVersion);
        return 3;
    }
    // socket_ changes only on full success; on every early return it stays closed, as start() left
    // it.
    socket_ = std::move(socket);
    return 0;
}

std::optional<nlohmann::json> RendererLink::request(nlohmann::json request)
{
    const Deadline deadline = std::chrono::steady_clock::now() + environment::replyTimeout();
    std::lock_guard lock(mutex_);
    return exchange(std::move(request), deadline);
}

// Runs with mutex_ held. A failed exchange closes the link: a late reply must never be taken for
// the answer to a later request.
std::optional<nlohmann::json> RendererLink::exchange(nlohmann::json request, Deadline deadline)
{
    if (!socket_.valid())
        return std::nullopt;
    // Ids increase for the life of the link object and are never reused, so a stale reply carrying
    // an older id is rejected below.
    const uint64_t id = nextRequest_++;
    request["id"] = id;
    try {
        q7wire::sendJsonFrame(socket_, q7wire::FrameType::Request, request, left(deadline));
        q7wire::SocketSource source(socket_, deadline, 4096);
        const auto header = q7wire::readFrameHeader(source);
        if (header.type != q7wire::FrameType::Reply)
            throw q7wire::WireError("the renderer sent something else than a reply");
        // The reader bounds the size and the nesting; the members every caller relies on are
        // checked here, once.
        auto reply = q7wire::readJsonPayload(source, header);
        const auto answered = reply.find("id");
        // is_number_unsigned rejects negative and fractional ids before the comparison.
        if (answered == reply.end() || !answered->is_number_unsigned() || answered->get<uint64_t>() != id)
            throw q7wire::WireError("the renderer answered another request");
        if (!replyCode(reply))
            throw q7wire::WireError("the reply has no result code from -1 to 10");
        if (const auto error = reply.find("error"); error != reply.end() && !error->is_string())
            throw q7wire::WireError("the reply's \"error\" is not a text");
        return reply;
    } catch (const std::exception& e) {
        logError("the link to the renderer failed during \"{}\": {}", request.value("request", std::string()), e.what());
        socket_.close();
        return std::nullopt;
    }
}

} // namespace q7plugin

