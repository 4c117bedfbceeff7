// The renderer process under bad input: each malformed frame is logged and drops only its own
// connection, damaged packages are refused, and the renderer keeps serving.
#include "OtherUserFlood.h"
#include "PortLease.h"
#include "ProcessRunner.h"
#include "RendererProcess.h"
#include "Server.h"
#include "TempDir.h"
#include "ZipWriter.h"
#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/MeshFile.h"
#include "q7wire/OpEncoder.h"
#include "q7wire/UserSecret.h"

#include <atomic>
#include <fstream>
#include <thread>
#include <functional>
#include <map>
#include <sys/socket.h>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Builds a raw frame: the encoded header followed by the payload. declared lets a test promise a
// length other than the bytes sent, and UINT64_MAX means use payload.size(). For example,
// frame(Request, "{\"requ", 100) sends 6 payload bytes but promises 100.
std::string frame(q7wire::FrameType type, const std::string& payload, uint64_t declared = UINT64_MAX)
{
    std::byte header[q7wire::kFrameHeaderSize];
    q7wire::encodeFrameHeader({type, declared == UINT64_MAX ? payload.size() : declared}, header);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
}

// A connection that greeted the renderer as `role`, the user's secret proved both ways.
q7wire::Socket greeted(uint16_t port, const char* role, const std::string& token = "t")
{
    // Runs the full greeting through greetRenderer with the test user's secret and a deadline five
    // seconds from now.
    q7wire::Socket s = q7wire::Socket::connect("127.0.0.1", port, std::chrono::seconds(5));
    q7wire::SocketSource source(s, std::chrono::seconds(5), 4096);
    const json answer = q7wire::greetRenderer(s, source, {{"role", role}, {"token", token}}, q7test::userSecret(),
                                              std::chrono::steady_clock::now() + std::chrono::seconds(5));
    // Any answer code other than 0 throws, so a test using greeted() stops at a refused greeting
    // instead of sending on a closed connection.
    if (answer.value("code", -1) != 0)
        throw std::runtime_error("greeting refused: " + answer.dump());
    return s;
}

// Joins every scatter segment into one contiguous string, which frame() needs as its payload.
std::string payloadOf(const q7wire::ScatterBuffer& out)
{
    std::string payload;
    for (const iovec& s : out.segments())
        payload.append(static_cast<const char*>(s.iov_base), s.iov_len);
    return payload;
}

// Session 1's batch of one empty node `id`, committed into `document`.
std::string batch(const std::string& id, const std::string& document, uint64_t seq)
{
    q7wire::ScatterBuffer ops;
    // An ops payload opens with a uint64 and a uint32 operation count. Here the count is 2, for
    // the node begin and the node end that follow.
    ops.appendValue(uint64_t{1});
    ops.appendValue(uint32_t{2});
    q7wire::encodeNodeBegin(ops, {id, {}, true});
    q7wire::encodeNodeEnd(ops);
    q7wire::ScatterBuffer commit;
    // The commit carries session 1, the sequence number and the target document. The Ops frame is
    // sent before the Commit frame.
    q7wire::encodeCommit(commit, {1, seq, document, {}});
    return frame(q7wire::FrameType::Ops, payloadOf(ops)) + frame(q7wire::FrameType::Commit, payloadOf(commit));
}

template <typename T>
std::string bytesOf(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Uses the same leading header as batch, then whatever encode appends. count may differ from the
// operations actually encoded; the "operations left over" case passes 0 with one operation.
std::string opsFrame(const std::function<void(q7wire::ScatterBuffer&)>& encode, uint32_t count = 1)
{
    q7wire::ScatterBuffer out;
    out.appendValue(uint64_t{1});
    out.appendValue(count);
    encode(out);
    std::string payload;
    for (const iovec& s : out.segments())
        payload.append(static_cast<const char*>(s.iov_base), s.iov_len);
    return frame(q7wire::FrameType::Ops, payload);
}

// Short, so that frames which never complete are dropped within a test's patience.
constexpr int kFrameTimeoutMs = 1500;
// The renderer's bound of a whole greeting under that time-out (longer in a sanitizer build).
const std::chrono::milliseconds kGreetingBound = v7ireduz::Server::greetingBound(std::chrono::milliseconds(kFrameTimeoutMs));

// A bare JSON array nested depth levels, e.g. nested(2) is "[[]]". At 100000 it goes far past the
// renderer's 256-level bound.
std::string nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

class RendererServerTest : public ::testing::Test {
protected:
    // Each fixture starts its own renderer on a leased port. Its data and log live under a fresh
    // temporary directory, with the short frame time-out.
    RendererServerTest()
        : renderer(q7test::RendererProcess::Setup{lease.port(), dir / "data", dir / "renderer.log",
                                                  {"--frame-timeout-ms", std::to_string(kFrameTimeoutMs)}})
    {
    }

    // Sends the bytes, after greeting as `role` unless null, then waits (bounded) until the renderer
    // closes the connection.
    bool sendAndWaitForClose(const std::string& bytes, bool halfClose, const char* role = nullptr)
    {
        // With a role, the bytes arrive after a completed greeting. Without one, they are the
        // first thing the renderer reads.
        q7wire::Socket s = role ? greeted(lease.port(), role)
                                : q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5));
        s.sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        // The half-close tells the renderer nothing more will come. That lets a frame promising
        // more bytes than it carries be reported as truncated instead of merely slow.
        if (halfClose)
            ::shutdown(s.fd(), SHUT_WR);
        char buffer[4096];
        try {
            // Reads and discards until recvSome returns 0, an orderly close. Each read may wait
            // the greeting bound plus five seconds, so even the silent "no greeting at all" case
            // closes in time. Any SocketError, a time-out included, returns false.
            while (s.recvSome(buffer, sizeof buffer, kGreetingBound + std::chrono::seconds(5)) > 0) {
            }
            return true;
        } catch (const q7wire::SocketError&) {
            return false;
        }
    }

    // Asks for info over the helper's own connection; code 0 shows the renderer survived.
    bool stillServing() { return renderer.request({{"request", "info"}}).value("code", -1) == 0; }

    // dir and lease are declared before renderer because the constructor's initializer reads both,
    // and members are built in declaration order.
    TempDir dir;
    q7test::PortLease lease;
    q7test::RendererProcess renderer;
};

} // namespace

TEST_F(RendererServerTest, MalformedFramesDropTheirConnectionWithAClearLogLine)
{
    q7wire::MeshData bad;
    bad.kind = q7wire::MeshKind::Indexed;
    bad.vertexCount = 3;
    const float positions[9] = {};
    // Index 7 lies outside the three vertices the mesh declares, and the logged reason must name
    // it.
    const int32_t outside[3] = {0, 1, 7};
    struct Case {
        const char* name;
        const char* role; // greeted as this first, unless null
        std::string bytes;
        bool halfClose;
        const char* reason;
    };
    // Each case pairs the bytes sent, after an optional greeting, with a substring the log must
    // gain. The oversized case promises 2^40 bytes for a greeting. The last three promise 16 MiB,
    // or send nothing, and rely on the time-outs.
    const Case cases[] = {
        {"garbage", nullptr, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false, "not a frame (magic"},
        {"unknown role", nullptr, frame(q7wire::FrameType::Hello, R"({"role":"viewer"})"), false, "unknown role \"viewer\""},
        {"payload not JSON", nullptr, frame(q7wire::FrameType::Hello, "[1,2"), false, "not a JSON object"},
        {"oversized JSON", nullptr, frame(q7wire::FrameType::Hello, "{}", uint64_t{1} << 40), false, "exceeds the limit"},
        {"truncated frame", "control", frame(q7wire::FrameType::Request, "{\"requ", 100), true, "truncated frame"},
        {"request on a stream", "stream", frame(q7wire::FrameType::Request, "{}"), false,
         "expected operations or a commit"},
        {"wrong lengths", "stream", opsFrame([](auto& out) {
             out.appendValue(uint8_t{5}); // a mesh
             out.appendValue(uint8_t{1});
             out.appendText("K");
             out.appendValue(int32_t{0});
             // 2^30 vertices cannot fit in the few bytes this frame carries, so the mesh array
             // lengths disagree with the frame.
             out.appendValue(uint32_t{1u << 30}); // vertices the frame cannot hold
             out.appendValue(uint32_t{0});
             out.appendValue(uint8_t{0});
             out.appendValue(uint8_t{0});
         }),
         false, "wrong length: mesh arrays"},
        {"index outside its mesh", "stream", opsFrame([&](auto& out) {
             // A well-formed indexed mesh of three zero positions whose index array holds the
             // out-of-range index.
             q7wire::encodeMesh(out, {q7wire::MeshKind::Indexed, "K", 0, 3, positions, nullptr, nullptr, 3, outside});
         }),
         false, "index 7"},
        {"operations left over", "stream", opsFrame([](auto& out) { q7wire::encodeNodeEnd(out); }, 0), false,
         "left over"},
        // Members of the wrong JSON type.
        {"role not a text", nullptr, frame(q7wire::FrameType::Hello, R"({"role":1})"), false, "\"role\" must be a text"},
        {"token not a text", nullptr, frame(q7wire::FrameType::Hello, R"({"role":"control","token":[]})"), false,
         "\"token\" must be a text"},
        {"request name not a text", "control", frame(q7wire::FrameType::Request, R"({"request":5})"), false,
         "\"request\" must be a text"},
        {"document not a text", "control", frame(q7wire::FrameType::Request, R"({"request":"link","document":5})"),
         false, "\"document\" must be a text"},
        // Nesting that would exhaust the stack.
        {"request id nested 100000 levels",
         "control", frame(q7wire::FrameType::Request, R"({"request":"info","id":)" + nested(100000) + "}"), false,
         "nests deeper than 256 levels"},
        {"greeting nested 100000 levels", nullptr, frame(q7wire::FrameType::Hello, "{\"role\":" + nested(100000) + "}"), false,
         "nests deeper than 256 levels"},
        // Frames that promise more than ever comes, and silence where a greeting belongs.
        {"greeting larger than a greeting", nullptr, frame(q7wire::FrameType::Hello, "{}", 16u << 20), false, "exceeds the limit of 65536"},
        {"request that never completes", "control", frame(q7wire::FrameType::Request, "{\"requ", 16u << 20), false,
         "no whole frame within"},
        {"no greeting at all", nullptr, "", false, "no whole greeting within"},
    };
    // Cases run in order against one renderer, so each must leave it serving for the next. The log
    // is cumulative, so a reason need only appear somewhere in it.
    for (const Case& c : cases) {
        EXPECT_TRUE(sendAndWaitForClose(c.bytes, c.halfClose, c.role)) << c.name << ": connection not dropped";
        const std::string log = renderer.log();
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << "\n" << log;
        EXPECT_TRUE(stillServing()) << c.name;
    }
    // No case may leave a document behind, including the stream cases whose operations were partly
    // decoded.
    EXPECT_EQ(renderer.dump()["documents"], json::array()) << "nothing half-applied";
}

TEST_F(RendererServerTest, GreetingsThatDoNotProveTheUsersSecretAreRefused)
{
    const std::string secret = q7test::userSecret();
    // These trailing frames follow the proof at once. If a greeting were wrongly accepted they
    // would link a document or stop the renderer, which the final dump and stillServing would
    // show.
    const std::string link = frame(q7wire::FrameType::Request, R"({"request":"link","document":"/theirs.3dm"})");
    const std::string shutdown = frame(q7wire::FrameType::Request, R"({"request":"shutdown"})");
    // What the client sends after the renderer's challenge: a proof made of the two nonces, the
    // renderer's own proof and the port, or nothing at all.
    using Prove = std::function<std::string(const std::string& clientNonce, const json& challenge)>;
    // Builds a prover from a chosen key, role and port offset, capturing this for lease. Each
    // refused case changes exactly one of these from the valid proof.
    const auto proofWith = [&](const std::string& key, const std::string& role, int portOffset) -> Prove {
        return [=, this](const std::string& clientNonce, const json& challenge) {
            return q7wire::greetingProof(key, role, static_cast<uint16_t>(lease.port() + portOffset), clientNonce,
                                         challenge["nonce"].get<std::string>());
        };
    };
    struct Case {
        const char* name;
        const char* role;
        Prove prove; // null: the greeting carries the secret itself, as it once did
        std::string rest;
    };
    const Case cases[] = {
        {"the secret itself instead of a proof", "control", nullptr, shutdown},
        {"another user's secret", "control", proofWith(std::string(64, 'a'), "control", 0), link},
        {"the secret with one digit changed", "stream", proofWith(std::string(secret).replace(0, 1, secret[0] == '0' ? "1" : "0"), "stream", 0),
         batch("INTRUDER", "/theirs.3dm", 1)},
        {"the renderer's own proof sent back", "control",
         [](const std::string&, const json& challenge) { return challenge["proof"].get<std::string>(); }, shutdown},
        {"a proof made for the stream role", "control", proofWith(secret, "stream", 0), shutdown},
        {"a proof made for another port", "control", proofWith(secret, "control", 1), shutdown},
    };
    for (const Case& c : cases) {
        // Each case drives the greeting by hand on a fresh connection instead of using greeted(),
        // so that the second Hello can carry a bad proof.
        q7wire::Socket s = q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5));
        q7wire::SocketSource source(s, std::chrono::seconds(5));
        const std::string nonce = q7wire::makeNonce();
        // Without a prover, a single Hello carries the secret as a plain field and no nonce. The
        // trailing frame follows in the same send.
        if (!c.prove) {
            const std::string bytes = frame(q7wire::FrameType::Hello,
                                            json({{"role", c.role}, {"token", "x"}, {"secret", secret}}).dump()) + c.rest;
            s.sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        } else {
            q7wire::sendJsonFrame(s, q7wire::FrameType::Hello, {{"role", c.role}, {"token", "x"}, {"nonce", nonce}},
                                  std::chrono::seconds(5));
            // The renderer answers the first Hello with a challenge holding its own nonce and its
            // proof.
            const json challenge = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
            // Before anything goes back, the renderer's proof must match one made from the real
            // secret for the "renderer" role, this port and both nonces.
            ASSERT_TRUE(q7wire::sameSecret(challenge.value("proof", ""),
                                           q7wire::greetingProof(secret, "renderer", lease.port(), nonce, challenge["nonce"].get<std::string>())))
                << c.name << ": the renderer proves itself first";
            // The proof and the trailing request go out in one send, so the request is already
            // buffered when the renderer refuses.
            const std::string bytes = frame(q7wire::FrameType::Hello, json({{"proof", c.prove(nonce, challenge)}}).dump()) + c.rest;
            s.sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        }
        const json answer = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
        // A refusal is code -1 with an error that mentions the secret.
        EXPECT_EQ(answer["code"], -1) << c.name;
        EXPECT_NE(answer.value("error", "").find("secret"), std::string::npos) << c.name;
        char byte;
        // Zero bytes means an orderly close, with no answer to the trailing request before it.
        EXPECT_EQ(s.recvSome(&byte, 1, std::chrono::seconds(5)), 0u) << c.name << ": the connection is closed, the rest unread";
        EXPECT_TRUE(stillServing()) << c.name;
    }
    EXPECT_NE(renderer.log().find("refused: the greeting does not prove this user's secret"), std::string::npos);
    EXPECT_EQ(renderer.dump()["documents"], json::array()) << "nothing linked or committed";
}

TEST_F(RendererServerTest, StreamCommitsOnlyIntoDocumentsItsClientLinked)
{
    // Greets as control with the given token, links one document and returns the answer's code.
    // Tokens A and B act as two distinct clients.
    const auto linkAs = [&](const std::string& token, const std::string& document) {
        q7wire::Socket s = greeted(lease.port(), "control", token);
        const std::string bytes = frame(q7wire::FrameType::Request, json({{"request", "link"}, {"document", document}}).dump());
        s.sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        q7wire::SocketSource source(s, std::chrono::seconds(5));
        return q7wire::readJsonPayload(source, q7wire::readFrameHeader(source))["code"];
    };
    ASSERT_EQ(linkAs("A", "/a.3dm"), 0);
    ASSERT_EQ(linkAs("B", "/b.3dm"), 0);
    // B goes first, so its commit into /a.3dm, which only A linked, must be dropped. A's own
    // commit then succeeds.
    for (const char* token : {"B", "A"}) {
        q7wire::Socket s = greeted(lease.port(), "stream", token);
        const std::string bytes = batch(std::string("FROM-") + token, "/a.3dm", 1);
        s.sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        ::shutdown(s.fd(), SHUT_WR);
        // Draining until the close means the renderer has applied or dropped the batch before the
        // next token and before the dump.
        char rest[64];
        while (s.recvSome(rest, sizeof rest, std::chrono::seconds(5)) > 0) {
        }
    }
    EXPECT_NE(renderer.log().find("dropped: the stream's client did not link that document"), std::string::npos);
    const json dump = renderer.dump();
    // Only /a.3dm is checked. It must hold exactly one node, the one from A.
    for (const json& document : dump["documents"]) {
        if (document["document"] != "/a.3dm")
            continue;
        ASSERT_EQ(document["nodes"].size(), 1u);
        EXPECT_EQ(document["nodes"][0]["id"], "FROM-A");
    }
    EXPECT_TRUE(stillServing());
}

TEST_F(RendererServerTest, PromisedBytesTakeNoMemoryUntilTheyArrive)
{
    // Reads the renderer's resident memory in bytes from an info request.
    const auto resident = [&] { return renderer.request({{"request", "info"}})["memory"]["residentBytes"].get<int64_t>(); };
    const int64_t before = resident();
    // Twenty requests declaring 16 MiB each, and twenty meshes declaring 1 GiB each, none of them sent.
    std::vector<q7wire::Socket> open;
    // Each header promises 16 MiB, but only the 11-byte prefix "{\"request\":" follows, and the
    // connection stays open.
    for (int i = 0; i < 20; ++i) {
        open.push_back(greeted(lease.port(), "control"));
        const std::string bytes = frame(q7wire::FrameType::Request, "{\"request\":", 16u << 20);
        open.back().sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
    }
    // Same mesh layout as the "wrong lengths" case, one operation.
    q7wire::ScatterBuffer ops;
    ops.appendValue(uint64_t{1});
    ops.appendValue(uint32_t{1});
    ops.appendValue(uint8_t{5}); // a mesh
    ops.appendValue(uint8_t{1});
    ops.appendText("K");
    ops.appendValue(int32_t{0});
    // (1 << 30) / 12 = 89478485 vertices. At 12 bytes of positions each that is 1073741820 bytes,
    // 4 short of 1 GiB.
    ops.appendValue(uint32_t{(1u << 30) / 12}); // vertices: 1 GiB of positions
    ops.appendValue(uint32_t{0});
    ops.appendValue(uint8_t{0});
    ops.appendValue(uint8_t{0});
    std::string payload;
    for (const iovec& s : ops.segments())
        payload.append(static_cast<const char*>(s.iov_base), s.iov_len);
    // The header declares the payload plus 2^30 more bytes, none of which are sent.
    const std::string mesh = frame(q7wire::FrameType::Ops, payload, payload.size() + (1u << 30));
    for (int i = 0; i < 20; ++i) {
        open.push_back(greeted(lease.port(), "stream"));
        open.back().sendAll(mesh.data(), mesh.size(), std::chrono::seconds(5));
    }

    EXPECT_TRUE(stillServing());
    // About 20 GiB is promised in all, yet growth must stay under 160 MiB, so nothing may be
    // reserved on a declared size alone.
    EXPECT_LT(resident() - before, int64_t{160} << 20);
    // Closing every held socket at once must not disturb the renderer either.
    open.clear();
    EXPECT_TRUE(stillServing());
}

TEST(RendererConnections, BeyondTheLimitAreRefusedAndTheRendererServesOn)
{
    TempDir dir;
    q7test::PortLease lease;
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {"--max-connections", "3"}});
    std::vector<q7wire::Socket> idle;
    // Three greeted connections fill the limit of three.
    for (int i = 0; i < 3; ++i)
        idle.push_back(greeted(lease.port(), "control")); // served: it counts
    // A fourth connection gets no answer, so requestOnPort returns an empty result.
    EXPECT_FALSE(q7test::requestOnPort(lease.port(), {{"request", "info"}}, std::chrono::seconds(5)));
    EXPECT_NE(renderer.log().find("already 3 connections"), std::string::npos) << renderer.log();
    // A connection the renderer drops frees its slot before the close reaches the peer.
    idle.back().sendAll("garbage frame...", 16, std::chrono::seconds(5));
    // The bytes are not a frame, so the renderer drops that connection. Waiting for the close
    // means its slot is free before the next request.
    char rest[4096];
    while (idle.back().recvSome(rest, sizeof rest, std::chrono::seconds(5)) > 0) {
    }
    EXPECT_TRUE(q7test::requestOnPort(lease.port(), {{"request", "info"}}, std::chrono::seconds(5)));
}

TEST(RendererConnections, ConnectionsThatNeverFinishGreetingCannotLockTheUserOut)
{
    TempDir dir;
    q7test::PortLease lease;
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {}});
    // As many connections as the renderer serves, each sending its greeting a byte at a time.
    const std::string hello =
        frame(q7wire::FrameType::Hello, json({{"role", "control"}, {"token", "x"}, {"nonce", q7wire::makeNonce()}}).dump());
    std::vector<q7wire::Socket> trickling;
    // Each connection sends only the first byte of a valid Hello.
    for (int i = 0; i < 64; ++i) {
        trickling.push_back(q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5)));
        trickling.back().sendAll(hello.data(), 1, std::chrono::seconds(5));
    }
    std::atomic<bool> stop{false};
    // Every 100 ms, sends the next byte on each connection. Send errors from connections the
    // renderer has already dropped are ignored. It ends early once stop is set.
    std::thread trickle([&] {
        for (size_t at = 1; at < hello.size() && !stop; ++at) {
            for (q7wire::Socket& s : trickling) {
                try {
                    s.sendAll(hello.data() + at, 1, std::chrono::milliseconds(100));
                } catch (const q7wire::SocketError&) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The user's own clients are served all along, and the link they keep stays theirs.
    auto link = greeted(lease.port(), "control");
    // Five fresh requests during the trickle must each answer 0. value_or(json()) turns a missing
    // answer into null, so ["code"] gives null and fails the check instead of throwing.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(q7test::requestOnPort(lease.port(), {{"request", "info"}}, std::chrono::seconds(5)).value_or(json())["code"], 0) << i;
    // The log must show the renderer acting on connections that were still greeting.
    EXPECT_NE(renderer.log().find("connections were still greeting"), std::string::npos) << renderer.log();
    // The thread is stopped and joined before trickling, which it uses, is destroyed.
    stop = true;
    trickle.join();
}

TEST(RendererConnections, AnotherUserReconnectingNeverDropsTheUsersGreeting)
{
    TempDir dir;
    q7test::PortLease lease;
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {}});
    // More of the other user's connections than may greet at once, each back as soon as it is dropped.
    constexpr int kConnections = 64;
    // The helper keeps kConnections connections open as another user. The test skips if that user
    // is unavailable.
    q7test::OtherUserFlood flood(lease.port(), kConnections);
    if (!flood.failure().empty())
        GTEST_SKIP() << flood.failure();
    // Waits until the helper's connection count reaches 128, twice what it keeps open, so drops
    // and reconnections are already under way.
    ASSERT_TRUE(flood.waitForConnections(2 * kConnections, std::chrono::seconds(10)));

    // The user's greeting, halfway through, waits while the other user's connections are dropped
    // many times over: every one of them comes back after a drop.
    q7wire::Socket s = q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5));
    q7wire::SocketSource source(s, std::chrono::seconds(5));
    const std::string nonce = q7wire::makeNonce();
    q7wire::sendJsonFrame(s, q7wire::FrameType::Hello, {{"role", "control"}, {"token", "x"}, {"nonce", nonce}},
                          std::chrono::seconds(5));
    // After the challenge the user's greeting is half done and stays open.
    const json challenge = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
    // Waits for kConnections + 4 × kMaxGreetings more connections beyond the current count. That
    // is enough for the other user's greetings to be dropped and remade several times over.
    ASSERT_TRUE(flood.waitForConnections(flood.connections() + kConnections + 4 * v7ireduz::Server::kMaxGreetings,
                                         std::chrono::seconds(10)));
    const std::string proof = q7wire::greetingProof(q7test::userSecret(), "control", lease.port(), nonce,
                                                    challenge["nonce"].get<std::string>());
    // The proof and its answer must still go through. A SocketError means the user's half-finished
    // greeting was dropped.
    try {
        q7wire::sendJsonFrame(s, q7wire::FrameType::Hello, {{"proof", proof}}, std::chrono::seconds(5));
        EXPECT_EQ(q7wire::readJsonPayload(source, q7wire::readFrameHeader(source)).value("code", -1), 0);
    } catch (const q7wire::SocketError& e) {
        FAIL() << "the user's greeting was dropped: " << e.what();
    }
}

TEST_F(RendererServerTest, AGreetingMustBeWholeWithinOneBound)
{
    // A byte every 100 ms keeps each read within the frame time-out, never the greeting as a whole.
    const std::string hello = frame(q7wire::FrameType::Hello,
                                    json({{"role", "control"}, {"token", std::string(200, 't')}, {"nonce", q7wire::makeNonce()}}).dump());
    q7wire::Socket s = q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5));
    const auto start = std::chrono::steady_clock::now();
    bool dropped = false;
    // One byte per iteration, with a 100 ms pause. A hang-up or a send error marks the drop and
    // ends the loop.
    for (size_t at = 0; at < hello.size() && !dropped; ++at) {
        try {
            s.sendAll(hello.data() + at, 1, std::chrono::seconds(1));
            dropped = s.hungUp();
        } catch (const q7wire::SocketError&) {
            dropped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // At ten bytes a second, hello.size() / 10 is the seconds the trickle would take.
    ASSERT_TRUE(dropped) << "the greeting was let trickle in for " << hello.size() / 10 << " s";
    // The drop must come within twice the greeting bound plus 500 ms of connecting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * kGreetingBound + std::chrono::milliseconds(500));
    // The logged reason must quote the bound in milliseconds.
    EXPECT_NE(renderer.log().find("no whole greeting within " + std::to_string(kGreetingBound.count()) + " ms"),
              std::string::npos)
        << renderer.log();
}

TEST_F(RendererServerTest, TextsFromPeersAreLoggedWithTheirControlCharactersEscaped)
{
    const std::string forged = "control\n[2026-01-01 00:00:00.000] [v7ireduz] [info] forged\r\x1b[2J\xc2\x85";
    // Sent without greeting. The role is unknown, so the connection is dropped and the role is
    // logged.
    EXPECT_TRUE(sendAndWaitForClose(frame(q7wire::FrameType::Hello, json({{"role", forged}}).dump()), false));
    const std::string log = renderer.log();
    // Each control character must appear in escaped form inside the quoted role.
    EXPECT_NE(log.find("unknown role \"control\\n[2026-01-01 00:00:00.000] [v7ireduz] [info] forged\\r\\x1b[2J\\u0085"),
              std::string::npos)
        << log;
    // The log must have no newline followed by the fake line, and no raw carriage return or escape
    // anywhere.
    EXPECT_EQ(log.find("\n[2026-01-01"), std::string::npos) << "a forged line";
    EXPECT_EQ(log.find_first_of("\r\x1b"), std::string::npos);
}

TEST(RendererConnections, RunningOutOfFileDescriptorsIsWaitedOut)
{
    TempDir dir;
    q7test::PortLease lease;
    q7test::RendererProcess::Setup setup{lease.port(), dir / "data", dir / "renderer.log", {}};
    // A limit of 16 open files lets a few connections exhaust the renderer's descriptors.
    setup.openFileLimit = 16;
    q7test::RendererProcess renderer(setup);
    std::vector<q7wire::Socket> held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Keeps opening connections until the log reports the limit, ten seconds pass, or 64 are held.
    while (renderer.log().find("Too many open files") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           held.size() < 64) {
        held.push_back(q7wire::Socket::connect("127.0.0.1", lease.port(), std::chrono::seconds(5)));
        const std::string bytes =
            frame(q7wire::FrameType::Hello, json({{"role", "control"}, {"nonce", q7wire::makeNonce()}}).dump());
        held.back().sendAll(bytes.data(), bytes.size(), std::chrono::seconds(5));
        char reply[q7wire::kFrameHeaderSize];
        try {
            // Waits up to 300 ms for a reply header. A time-out is expected once the renderer
            // cannot accept, and is ignored.
            held.back().recvExact(reply, sizeof reply, std::chrono::milliseconds(300));
        } catch (const q7wire::SocketError&) {
        }
    }
    ASSERT_NE(renderer.log().find("Too many open files"), std::string::npos) << renderer.log();
    // Releasing the held descriptors must let the renderer accept again and answer; it must still
    // be running.
    held.clear();
    EXPECT_EQ(renderer.request({{"request", "info"}})["code"], 0);
    EXPECT_TRUE(renderer.running());
}

TEST_F(RendererServerTest, BadRequestsAreAnsweredAndTheConnectionStays)
{
    // An unknown request name is answered with -1, and the connection stays open for the next
    // request.
    EXPECT_EQ(renderer.request({{"request", "teleport"}})["code"], -1);
    // A text where seq expects a number is answered "bad request".
    EXPECT_NE(renderer.request({{"request", "status"}, {"seq", "x"}})["error"].get<std::string>().find("bad request"),
              std::string::npos);
    // A set whose value has the wrong type is refused, as RendererState::apply refuses it.
    EXPECT_EQ(renderer.request({{"request", "set"}, {"values", {{"busyMs", "soon"}}}})["code"], -1);
    // A camera for a document never linked gets code 9, distinct from the -1 of a malformed
    // request.
    EXPECT_EQ(renderer.request({{"request", "camera"}, {"document", "/never/linked.3dm"}, {"camera", {}}})["code"], 9);
    EXPECT_TRUE(stillServing());
}

TEST_F(RendererServerTest, PackagesOpenOrAreRefusedWhileTheRendererKeepsServing)
{
    // A mesh file holding one node "N" with an empty mesh list.
    q7wire::writeMeshFile(dir / "1.q7Mesh", {q7wire::NodeOp{"N", {}, true, std::make_shared<std::vector<q7wire::MeshData>>()}});
    const std::string mesh = q7test::readFile(dir / "1.q7Mesh");
    q7test::writeZip(dir / "good.q7a", {{"M/1.q7Mesh", mesh}, {"M/q7material.xml", "<Materials version=\"1\"/>"}});
    // The bad package holds the same mesh short by its last byte, so reading it must report
    // truncation.
    q7test::writeZip(dir / "bad.q7a", {{"M/1.q7Mesh", mesh.substr(0, mesh.size() - 1)}});

    const json refused = renderer.request({{"request", "open"}, {"path", (dir / "bad.q7a").string()}});
    EXPECT_EQ(refused["code"], -1);
    EXPECT_NE(refused["error"].get<std::string>().find("M/1.q7Mesh: truncated"), std::string::npos);
    EXPECT_NE(renderer.log().find("package rejected"), std::string::npos);
    // A ZIP bomb is refused before it inflates, and the client is told why.
    q7test::writeZip(dir / "bomb.q7a", {{"M/1.q7Mesh", std::string(8u << 20, '\0')}});
    // 8 MiB of zero bytes compresses to very little. The refusal must name the entry and the size
    // it would inflate to.
    const json bomb = renderer.request({{"request", "open"}, {"path", (dir / "bomb.q7a").string()}});
    EXPECT_EQ(bomb["code"], -1);
    EXPECT_NE(bomb.value("error", "").find("M/1.q7Mesh would inflate "), std::string::npos) << bomb.dump();
    EXPECT_EQ(renderer.request({{"request", "open"}, {"path", (dir / "good.q7a").string()}})["code"], 0);
    const json packages = renderer.dump()["packages"];
    // Only the good package is kept, with its node "N".
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0]["models"][0]["nodes"][0]["id"], "N");
}

TEST_F(RendererServerTest, CommandLineClientsReachTheRunningRenderer)
{
    // The client processes find the running renderer through Q7_RENDER_PORT.
    const std::map<std::string, std::string> env = {{"Q7_RENDER_PORT", std::to_string(lease.port())}};
    const auto exe = q7test::rendererExecutable();
    // Two --set values are applied in one run, and --dump then prints the renderer state as JSON
    // showing both.
    EXPECT_EQ(runProcess(exe, {"--set", "rendering=1", "--set", "busyMs=20"}, env).exitCode, 0);
    const ProcessResult dump = runProcess(exe, {"--dump"}, env);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(json::parse(dump.out)["renderer"]["rendering"], true);
    EXPECT_EQ(json::parse(dump.out)["renderer"]["busyMs"], 20);
    // --open on a missing file exits 1 and says so on stderr.
    const ProcessResult bad = runProcess(exe, {"--open", (dir / "absent.q7a").string()}, env);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("not a readable ZIP"), std::string::npos);
    // After --shutdown, a --dump finds no renderer and exits 1.
    EXPECT_EQ(runProcess(exe, {"--shutdown"}, env).exitCode, 0);
    EXPECT_EQ(runProcess(exe, {"--dump"}, env).exitCode, 1) << "no renderer any more";
}

TEST(RendererData, UnreadableProjectFileIsSetAsideNotLost)
{
    TempDir dir;
    q7test::PortLease lease;
    std::filesystem::create_directories(dir / "data");
    // Not valid JSON, so the renderer cannot load it at start-up.
    std::ofstream(dir / "data" / "projects.json") << "{broken";
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {}});
    // Linking and setting metadata still succeed despite the broken file.
    EXPECT_EQ(renderer.request({{"request", "link"}, {"document", "/d.3dm"}})["code"], 0);
    EXPECT_EQ(renderer.request({{"request", "metadata.set"}, {"document", "/d.3dm"}, {"metadata", {{"dccPluginInfo", "Rhino-1"}}}})["code"], 0);
    // The broken content is set aside byte for byte under .unreadable, and a new projects.json
    // holds the new metadata.
    EXPECT_EQ(q7test::readFile(dir / "data" / "projects.json.unreadable"), "{broken");
    EXPECT_EQ(json::parse(q7test::readFile(dir / "data" / "projects.json"))["/d.3dm"]["dccPluginInfo"], "Rhino-1");
    EXPECT_NE(renderer.log().find("not a JSON object"), std::string::npos);
}

TEST(RendererData, KeptValuesAlwaysReadBackInADump)
{
    TempDir dir;
    q7test::PortLease lease;
    // An object nesting `depth` levels.
    const auto deep = [](size_t depth) {
        // Starts at two levels, the object plus one array, and wraps once for each i from 2 to
        // depth - 1. For example, deep(3) is {"x":[[]]}, three levels.
        json value = json::array();
        for (size_t i = 2; i < depth; ++i)
            value = json::array({value});
        return json({{"x", value}});
    };
    // Metadata an older renderer kept, too deep for a dump to hold.
    std::filesystem::create_directories(dir / "data");
    // 254 levels is beyond the 248 a dump may hold, so this stored metadata tests the dump path.
    std::ofstream(dir / "data" / "projects.json") << json({{"/old.3dm", deep(254)}}).dump();
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {}});
    for (const char* document : {"/old.3dm", "/d.3dm"})
        ASSERT_EQ(renderer.request({{"request", "link"}, {"document", document}})["code"], 0);

    // Every value the renderer keeps may nest as deep as the bound, and no deeper.
    const std::pair<const char*, json> requests[] = {{"metadata", {{"request", "metadata.set"}}},
                                                      {"settings", {{"request", "settings"}}},
                                                      {"camera", {{"request", "camera"}}},
                                                      {"lights", {{"request", "lights"}, {"pathElementNames", json::object()}}},
                                                      {"pathElementNames", {{"request", "lights"}, {"lights", json::array()}}},
                                                      {"scenes", {{"request", "scenes"}, {"path", "/s"}}}};
    // For each kept member, 249 levels are refused naming the member and the bound of 248, and
    // exactly 248 levels are accepted.
    for (const auto& [member, base] : requests) {
        SCOPED_TRACE(member);
        json request = base;
        request["document"] = "/d.3dm";
        request[member] = deep(249);
        const json refused = renderer.request(request);
        EXPECT_EQ(refused["code"], -1);
        EXPECT_NE(refused.value("error", "").find(std::string("\"") + member + "\" nests deeper than 248 levels"),
                  std::string::npos)
            << refused.dump();
        request[member] = deep(248);
        EXPECT_EQ(renderer.request(request)["code"], 0);
    }

    json dump;
    // The dump must still parse with /old.3dm in the store.
    ASSERT_NO_THROW(dump = renderer.dump());
    std::map<std::string, json> metadata;
    for (const json& document : dump["documents"])
        metadata[document["document"]] = document["metadata"];
    EXPECT_EQ(metadata["/d.3dm"], deep(248));
    // The over-deep metadata reads back as null in the dump and is logged, while the file keeps it
    // unchanged.
    EXPECT_EQ(metadata["/old.3dm"], nullptr) << "left out";
    EXPECT_NE(renderer.log().find("the metadata of /old.3dm in "), std::string::npos) << renderer.log();
    EXPECT_NE(renderer.log().find("nests deeper than 248 levels; left out"), std::string::npos);
    EXPECT_EQ(json::parse(q7test::readFile(dir / "data" / "projects.json"))["/old.3dm"], deep(254)) << "kept in the file";
}
