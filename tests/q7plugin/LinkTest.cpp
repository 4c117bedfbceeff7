// StartLinkQ7Render and Q7InitTesslineClient: each result code from the condition that causes it.
#include "LinkedRendererTest.h"

#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/Socket.h"
#include "q7wire/UserSecret.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <poll.h>
#include <regex>
#include <unistd.h>

using nlohmann::json;

namespace {

// Something else than a renderer on the port: it closes at once, never answers, or answers junk.
class FakeServer {
public:
    // Close drops the connection right after accepting it. Silent keeps it open and reads until
    // the peer closes. Junk first sends an HTTP 400 reply and then reads like Silent.
    enum class Behaviour { Close, Silent, Junk };
    // The listener is bound in the constructor, so the port is taken before the test calls
    // StartLinkQ7Render; the thread serves exactly one connection.
    FakeServer(uint16_t port, Behaviour behaviour) : listener_(q7wire::Socket::listenLoopback(port))
    {
        thread_ = std::thread([this, behaviour] {
            q7wire::Socket client = listener_.accept();
            if (behaviour == Behaviour::Junk)
                client.sendAll("HTTP/1.1 400 Bad Request\r\n\r\n", 28, std::chrono::milliseconds(1000));
            if (behaviour != Behaviour::Close) {
                char byte;
                // With no timeout, each call waits for bytes and discards them; 0 means the peer
                // closed.
                while (client.recvSome(&byte, 1, std::nullopt) > 0) {
                }
            }
        });
    }
    ~FakeServer()
    {
        listener_.shutdown();
        thread_.join();
    }

private:
    q7wire::Socket listener_;
    std::thread thread_;
};

// Something on the port that serves one connection after another with serve() until destroyed.
class PeerOnPort {
public:
    // Binds at construction but serves nothing until the derived class calls start().
    explicit PeerOnPort(uint16_t port) : listener_(q7wire::Socket::listenLoopback(port)) {}
    virtual ~PeerOnPort() = default;

protected:
    virtual void serve(q7wire::Socket& client) = 0;
    // Last in the derived class's constructor, and first in its destructor.
    void start()
    {
        // Polling with a 50 ms limit, instead of blocking in accept, lets the loop notice stop_
        // within about 50 ms.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{listener_.fd(), POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                q7wire::Socket client = listener_.accept();
                try {
                    // An exception from one connection is swallowed so the next connection is
                    // still served. The client socket goes out of scope at the end of each pass.
                    serve(client);
                } catch (const std::exception&) {
                }
            }
        });
    }
    void stop()
    {
        // stop_ is atomic because the serving thread reads it while the test thread sets it; the
        // join waits for the current serve() to return.
        stop_ = true;
        thread_.join();
    }
    std::atomic<bool> stop_{false};

private:
    q7wire::Socket listener_;
    std::thread thread_;
};

// A renderer that greets and links like the real one, the user's secret proved both ways, then
// answers every other request with the text of `answer` ("$ID" becomes the request's id): what a
// broken renderer could send. Serves one connection after another until destroyed.
class FakeRenderer : public PeerOnPort {
public:
    // start() runs last because the thread calls the virtual serve(). By then this class and its
    // mutex and strings are fully constructed.
    explicit FakeRenderer(uint16_t port) : PeerOnPort(port) { start(); }
    // stop() runs first so that the thread has left serve() before the members it uses are
    // destroyed.
    ~FakeRenderer() override { stop(); }
    void setGreeting(std::string text)
    {
        std::lock_guard lock(mutex_);
        greeting_ = std::move(text);
    }
    void setAnswer(std::string text)
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(text);
    }

private:
    // Sends one frame as two buffers, the encoded header with type and length followed by the
    // text, within five seconds.
    static void send(q7wire::Socket& client, q7wire::FrameType type, const std::string& text)
    {
        std::byte header[q7wire::kFrameHeaderSize];
        q7wire::encodeFrameHeader({type, text.size()}, header);
        client.sendAll({{header, sizeof header}, {const_cast<char*>(text.data()), text.size()}}, std::chrono::seconds(5));
    }
    // Reads the hello and runs challengeClient with the test user's secret, dropping the
    // connection if that fails. It then sends the greeting and answers each request until the
    // plugin closes or stop_ is set.
    void serve(q7wire::Socket& client) override
    {
        q7wire::SocketSource source(client, std::chrono::seconds(5));
        const json hello = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
        if (!q7wire::challengeClient(client, source, hello, q7test::userSecret(), std::chrono::seconds(5)))
            return;
        // The lock is held only while greeting_ or answer_ is read, never while waiting on the
        // socket. So setGreeting and setAnswer from the test thread are never held up by a
        // connection.
        std::unique_lock lock(mutex_);
        send(client, q7wire::FrameType::HelloReply, greeting_);
        lock.unlock();
        for (;;) {
            pollfd p{client.fd(), POLLIN, 0};
            // stop_ is checked before every poll so destruction also ends a connection the plugin
            // keeps open.
            if (stop_)
                return;
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // No header means the plugin closed the connection.
            const auto header = q7wire::readFrameHeaderOrEnd(source, std::chrono::seconds(5));
            if (!header)
                return;
            const json request = q7wire::readJsonPayload(source, *header);
            // dump() keeps the id's JSON form, so a numeric id is inserted without quotes. The
            // "$ID" case then turns it into a string, which is one of the bad answers tested.
            const std::string id = request["id"].dump();
            lock.lock();
            // Link requests always succeed, so StartLinkQ7Render returns 0 and the answer under
            // test reaches the later request.
            std::string text = request["request"] == "link" ? R"({"code":0,"id":$ID})" : answer_;
            lock.unlock();
            for (size_t at = text.find("$ID"); at != std::string::npos; at = text.find("$ID"))
                text.replace(at, 3, id);
            send(client, q7wire::FrameType::Reply, text);
        }
    }

    std::mutex mutex_;
    // The default greeting: success and the same version Q7GetRenderVersion reports before any
    // renderer has answered.
    std::string greeting_ = R"({"code":0,"version":"2.7.0.15"})";
    std::string answer_;
};

// Another user's process that listened on the port before the renderer started. It cannot know the
// user's secret: it answers each greeting as a renderer would, with a proof it made up, and every
// request with success, and keeps every byte it receives.
class Eavesdropper : public PeerOnPort {
public:
    explicit Eavesdropper(uint16_t port) : PeerOnPort(port) { start(); }
    ~Eavesdropper() override { stop(); }
    // Returns a copy taken under the lock, since the serving thread keeps appending.
    std::string received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void serve(q7wire::Socket& client) override
    {
        // Each connection is served for at most five seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string pending;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            size_t n = 0;
            try {
                // A 50 ms receive limit lets the loop recheck stop_ and the deadline. Only
                // TimedOut is retried; any other socket error ends the connection through
                // start()'s catch.
                n = client.recvSome(buffer, sizeof buffer, std::chrono::milliseconds(50));
            } catch (const q7wire::SocketError& e) {
                if (e.kind() == q7wire::SocketError::Kind::TimedOut)
                    continue;
                throw;
            }
            if (n == 0)
                return;
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, n);
            }
            pending.append(buffer, n);
            // Whole frames are taken from pending as soon as header and payload are both there; a
            // partial frame waits for more bytes.
            while (pending.size() >= q7wire::kFrameHeaderSize) {
                const auto header = q7wire::decodeFrameHeader(reinterpret_cast<const std::byte*>(pending.data()));
                if (pending.size() < q7wire::kFrameHeaderSize + header.length)
                    break;
                // The payload may not be JSON at all, so it is parsed without exceptions.
                const json payload = json::parse(pending.substr(q7wire::kFrameHeaderSize, header.length), nullptr, false);
                pending.erase(0, q7wire::kFrameHeaderSize + header.length);
                // A Hello gets a renderer-like reply with success, a version, and a random nonce
                // and proof that cannot match the user's secret. A Request gets success with its
                // own id; other frame types get no reply.
                json answer = {{"code", 0}, {"version", "2.7.0.15"}, {"nonce", q7wire::makeNonce()},
                               {"proof", q7wire::makeNonce()}};
                if (header.type == q7wire::FrameType::Request)
                    answer = {{"code", 0}, {"id", payload.value("id", json())}};
                if (header.type == q7wire::FrameType::Hello || header.type == q7wire::FrameType::Request)
                    q7wire::sendJsonFrame(client,
                                          header.type == q7wire::FrameType::Hello ? q7wire::FrameType::HelloReply
                                                                                  : q7wire::FrameType::Reply,
                                          answer, std::chrono::seconds(5));
            }
        }
    }

    std::mutex mutex_;
    std::string received_; // guarded by mutex_
};

// Writes the content into a new folder and sets mode 0755, so StartLinkQ7Render finds the file as
// the renderer and may run it.
void writeExecutable(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
    ::chmod(file.c_str(), 0755);
}

} // namespace

using LinkTest = LinkedRendererTest;

// A state the test renderer starts in, given as its command-line arguments, and the code
// StartLinkQ7Render must return in that state.
struct StateCase {
    const char* name;
    std::vector<std::string> args;
    int code;
};

// Lets gtest show a failing case by its name.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkStateTest : public LinkedRendererTest, public ::testing::WithParamInterface<StateCase> {};

// The other codes appear in the tests below: 1 means no renderer in the install folder, 7 means it
// cannot be started, and 8 means a network error.
TEST_P(LinkStateTest, RunningRendererInThisStateAnswersItsCode)
{
    startRenderer(GetParam().args);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), GetParam().code);
}

// Each state maps to its code: 0 ready, 2 still opening, 3 too old, 4 rendering, 5 updating, 6
// refused, 9 links closed. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(States, LinkStateTest,
                         ::testing::Values(StateCase{"Ready", {}, 0},
                                           StateCase{"StillOpening", {"--startup-ms", "60000"}, 2},
                                           StateCase{"TooOldToLink", {"--version", "1.9.0.0"}, 3},
                                           StateCase{"Rendering", {"--rendering"}, 4},
                                           StateCase{"Updating", {"--updating"}, 5},
                                           StateCase{"UserDeclines", {"--refuse-links"}, 6},
                                           StateCase{"AssociationsClosed", {"--unlink"}, 9}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LinkTest, NoExecutableInTheInstallFolderIsNotInstalled)
{
    std::filesystem::create_directories(dir / "empty");
    ::setenv("Q7_RENDER_PATH", (dir / "empty").c_str(), 1);
    // The folder exists but holds no renderer executable, so the result is 1.
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
    // Even with a renderer running: the install folder comes first.
    startRenderer();
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
}

TEST_F(LinkTest, SetQ7RenderPathAcceptsOnlyAFolderHoldingTheRenderer)
{
    std::filesystem::create_directories(dir / "empty");
    ::setenv("Q7_RENDER_PATH", (dir / "empty").c_str(), 1);
    // Refused: a folder without the renderer, a null path, and the renderer file itself.
    EXPECT_FALSE(SetQ7RenderPath((q7wire::wideFromUtf8((dir / "empty").string())).c_str()));
    EXPECT_FALSE(SetQ7RenderPath(nullptr));
    EXPECT_FALSE(SetQ7RenderPath(q7wire::wideFromUtf8(q7test::rendererExecutable().string()).c_str())) << "a file, not a folder";
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
    // The folder chosen here wins over Q7_RENDER_PATH, which still names the empty folder, so the
    // next start succeeds.
    EXPECT_TRUE(SetQ7RenderPath(q7wire::wideFromUtf8(V7IREDUZ_FOLDER).c_str()));
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0) << "started from the chosen folder";
}

TEST_F(LinkTest, NoRendererRunningStartsOneFromTheInstallFolder)
{
    wchar_t version[32] = {};
    Q7GetRenderVersion(version, 32);
    EXPECT_STREQ(version, L"2.7.0.15") << "the expected version while none answered";

    // A pipe this process would hand to any child: the renderer it starts must not keep it open.
    int fds[2];
    // The pipe exists before the start, so the started renderer could inherit it. After this
    // process closes its write end, reading gives end of file only if no child kept a copy.
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    // poll waits up to five seconds; a timeout means the write end is still open somewhere.
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the renderer holds the write end";
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 0) << "end of file";
    ::close(fds[0]);
    // The running renderer answers an info request with its process ID.
    const auto info = q7plugin::testing::rendererRequest({{"request", "info"}});
    ASSERT_TRUE(info);
    EXPECT_GT((*info)["pid"].get<int>(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "logs" / "v7ireduz.log"));
    EXPECT_EQ(StartLinkQ7Render(document("second.3dm").c_str()), 0) << "the running one is reused";
    // The same pid proves the second document reused the first process.
    EXPECT_EQ(q7plugin::testing::rendererRequest({{"request", "info"}}).value()["pid"], (*info)["pid"]);
}

TEST_F(LinkTest, RendererThatCannotBeStartedMustBeLaunchedByHand)
{
    // A file that starts with the ELF magic but is no real binary cannot be executed, and a script
    // that exits with 3 starts but dies at once. Both give 7.
    writeExecutable(dir / "broken" / "v7ireduz", "\x7f" "ELF but not really");
    ::setenv("Q7_RENDER_PATH", (dir / "broken").c_str(), 1);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 7);

    writeExecutable(dir / "exits" / "v7ireduz", "#!/bin/sh\nexit 3\n");
    ::setenv("Q7_RENDER_PATH", (dir / "exits").c_str(), 1);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 7);
}

TEST_F(LinkTest, RendererThatDoesNotListenInTimeIsNotOpen)
{
    ::setenv("Q7_RENDER_TIMEOUT_MS", "200", 1);
    // With a 200 ms limit, a renderer that only sleeps and never listens gives 2, the same code as
    // still opening.
    writeExecutable(dir / "slow" / "v7ireduz", "#!/bin/sh\nexec sleep 3\n");
    ::setenv("Q7_RENDER_PATH", (dir / "slow").c_str(), 1);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 2);
}

TEST_F(LinkTest, SomethingElseOnThePortIsANetworkError)
{
    ::setenv("Q7_RENDER_TIMEOUT_MS", "300", 1);
    // A 300 ms limit bounds each of the three runs. Each fake holds the fixture's port only for
    // its own run, and every behaviour gives 8.
    for (const auto behaviour : {FakeServer::Behaviour::Close, FakeServer::Behaviour::Silent, FakeServer::Behaviour::Junk}) {
        FakeServer fake(lease.port(), behaviour);
        EXPECT_EQ(StartLinkQ7Render(document().c_str()), 8) << static_cast<int>(behaviour);
    }
}

TEST_F(LinkTest, VersionIsTheLinkedRenderersAndAnOldOneStillLinks)
{
    startRenderer({"--version", "2.6.9.10"});
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
    wchar_t version[32];
    Q7GetRenderVersion(version, 32);
    EXPECT_STREQ(version, L"2.6.9.10");
    wchar_t small[4];
    // A buffer of four wide characters holds three plus the terminator, so the text is cut to 2.6
    // and the call returns 3.
    EXPECT_EQ(Q7GetRenderVersion(small, 4), 3);
    EXPECT_STREQ(small, L"2.6");

    // Asked anew at every call: a renderer switched under the open link answers its new version,
    // and one that went away leaves the version it reported last.
    renderer->set({{"version", "2.8.0.1"}});
    Q7GetRenderVersion(version, 32);
    EXPECT_STREQ(version, L"2.8.0.1");
    renderer->kill();
    Q7GetRenderVersion(version, 32);
    EXPECT_STREQ(version, L"2.8.0.1");
}

TEST_F(LinkTest, StreamFollowsTheRendererState)
{
    auto& r = startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    r.set({{"updating", true}});
    // Q7InitTesslineClient reports the renderer's state with the same codes: 5 while updating and
    // 0 once it is ready.
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 5);
    r.set({{"updating", false}});
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0) << "a healthy stream is kept";
    r.kill();
    // 8 once the renderer is gone, and 8 for any host other than 127.0.0.1.
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 8);
    EXPECT_EQ(Q7InitTesslineClient("192.168.1.1", 1234, 90000, "rhino"), 8) << "only loopback";
}

TEST_F(LinkTest, RelinkAfterTheRendererRestarted)
{
    startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    renderer->kill();
    startRenderer();
    // The link left over from the killed renderer must not stop a new one from linking.
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
}

TEST_F(LinkTest, TheUsersSecretIsMadePrivateAndPresentedOnEveryConnection)
{
    const auto file = dir / "config" / "q7" / "renderer.secret";
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0) << "Q7Plugin makes the secret, the renderer it starts reads it";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read and write the secret: mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);

    // The user makes a new secret: the running renderer takes it up at the next connection.
    std::filesystem::remove(file);
    // Once the file is removed, loadUserSecret gives a new secret 64 characters long. The running
    // renderer then accepts a request made with it.
    EXPECT_EQ(q7wire::loadUserSecret(file).size(), 64u);
    ASSERT_EQ(q7test::requestOnPort(lease.port(), {{"request", "info"}}).value_or(json())["code"], 0);
    // A secret others may read is refused: no renderer is started with it, no link made.
    ASSERT_TRUE(q7test::requestOnPort(lease.port(), {{"request", "shutdown"}}));
    ::chmod(file.c_str(), 0644);
    // After the renderer is shut down and the file is made readable by others, the start refuses
    // with 8. No renderer is started, so nothing answers info on the port.
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 8);
    EXPECT_FALSE(q7test::requestOnPort(lease.port(), {{"request", "info"}}, std::chrono::milliseconds(500)));
}

TEST_F(LinkTest, AListenerWithoutTheUsersSecretGetsNeitherTheSecretNorTheDocument)
{
    const std::string secret = q7test::userSecret();
    const std::string path = (dir / "model.3dm").string();
    // The listener takes the port before any renderer exists, so every connection the plugin makes
    // goes to it.
    Eavesdropper listener(lease.port());
    int sync = 1;
    SetSyncMode(&sync);
    SessionHandle s = CreateSession();
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 8) << "the failure Start reports as a network error";
    SetModelFilePath(s, document().c_str());
    // The calls after the failed greeting must send no secret, path or geometry either.
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 8);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MaxBeginNode(s, L"NODE-SECRET-GEOMETRY", identity, true);
    MaxAddTriangles(s, L"Brick", 1, positions, nullptr, nullptr, 0);
    MaxEndNode(s);
    Q7SendRaw(s);
    Q7SendMetaData(s);

    const std::string received = listener.received();
    EXPECT_FALSE(received.empty()) << "Q7Plugin did greet the listener";
    EXPECT_EQ(received.find(secret), std::string::npos) << "the secret crossed the socket";
    // Not even the word secret may appear, let alone its value.
    EXPECT_EQ(received.find("secret"), std::string::npos);
    EXPECT_EQ(received.find(path), std::string::npos) << "the document's path crossed the socket";
    EXPECT_EQ(received.find("NODE-SECRET-GEOMETRY"), std::string::npos);
    // The plugin must not send its own proof while the listener has not proved that it holds the
    // secret.
    EXPECT_EQ(received.find("\"proof\""), std::string::npos) << "Q7Plugin proved itself to a listener that had not";
    bool logged = false;
    for (const std::string& line : q7plugin::testing::logLines())
        logged = logged || line.find("did not prove that it holds this user's secret") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LinkTest, StalledRendererEndsTheStartWithinOneTimeOut)
{
    ::setenv("Q7_RENDER_TIMEOUT_MS", "2000", 1);
    // 2000 ms is the whole budget for the second start. With the renderer stalled, that start must
    // end with 8 within this one bound.
    auto& r = startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    r.set({{"stall", true}});
    const size_t linesBefore = q7plugin::testing::logLines().size();
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 8);
    // Each wait that goes unanswered logs the bound it was given. The stale link's exchange, the new
    // connection, its greeting and its link share the one bound: together they were given no more.
    const auto lines = q7plugin::testing::logLines();
    // Each match adds the bound one wait was given; the total must stay within the 2000 ms set
    // above.
    const std::regex bound("no answer within ([0-9]+) ms");
    long long given = 0;
    int waits = 0;
    for (size_t i = linesBefore; i < lines.size(); ++i)
        for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), bound), end; m != end; ++m) {
            given += std::stoll((*m)[1]);
            ++waits;
        }
    EXPECT_GE(waits, 1);
    EXPECT_LE(given, 2000) << ::testing::PrintToString(lines);
}

TEST_F(LinkTest, MalformedAnswersOfTheRendererAreResultsNotCrashes)
{
    ::setenv("Q7_RENDER_TIMEOUT_MS", "500", 1);
    FakeRenderer fake(lease.port());
    // Arrays nested 100000 levels deep; an answer like this must still end in a result code.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* name;
        std::string greeting;
        int linkCode;
    };
    // Each greeting is wrong in one way: code as text, no code, version as a number, deep nesting,
    // or not an object. Each gives 8.
    const Case greetings[] = {
        {"code a text", R"({"code":"0","version":"2.7.0.15"})", 8},
        {"no code", R"({"version":"2.7.0.15"})", 8},
        {"version a number", R"({"code":0,"version":2})", 8},
        {"nested 100000 levels", R"({"code":0,"version":"2.7.0.15","x":)" + deep + "}", 8},
        {"not an object", "[0]", 8},
    };
    for (const Case& c : greetings) {
        fake.setGreeting(c.greeting);
        EXPECT_EQ(StartLinkQ7Render(document().c_str()), c.linkCode) << c.name;
    }
    // A reason that would make a log line of its own is logged escaped.
    fake.setGreeting(R"({"code":-1,"error":"no\nQ7Plugin [info] forged\r\u001b[2J"})");
    // The forged reason holds a newline, a carriage return and an escape sequence that could look
    // like a log line of its own.
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 8);
    bool escaped = false;
    for (const std::string& line : q7plugin::testing::logLines()) {
        // No log line may hold a raw newline, carriage return or escape. The forged text must show
        // them escaped as \n, \r and \x1b.
        EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line;
        escaped = escaped || line.find("no\\nQ7Plugin [info] forged\\r\\x1b[2J") != std::string::npos;
    }
    EXPECT_TRUE(escaped) << ::testing::PrintToString(q7plugin::testing::logLines());
    // A good greeting again, so every link below succeeds and only the answers vary.
    fake.setGreeting(R"({"code":0,"version":"2.7.0.15"})");

    SessionHandle s = CreateSession();
    // Bad metadata answers: too deep, code as text, an unknown code, id as a string, an error
    // given as an array, cut-off JSON, and an array instead of an object.
    const std::string answers[] = {
        R"({"code":0,"id":$ID,"metadata":{"a":)" + deep + "}}",
        R"({"code":"0","id":$ID,"metadata":{}})",
        R"({"code":99,"id":$ID,"metadata":{}})",
        R"({"code":0,"id":"$ID","metadata":{}})",
        R"({"code":-1,"id":$ID,"error":[]})",
        R"({"code":0,"id":$ID,"metadata":{})",
        "[]",
    };
    for (const std::string& answer : answers) {
        fake.setAnswer(answer);
        // Each answer is tried on a new link made with the good greeting.
        ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0) << answer.substr(0, 60);
        // Starts as x, so a cleared buffer proves the call wrote an empty text; each bad answer
        // gives the result 1.
        wchar_t text[64] = L"x";
        EXPECT_EQ(Q7GetMetaData(s, text, 64), 1) << answer.substr(0, 60);
        EXPECT_STREQ(text, L"") << answer.substr(0, 60);
    }
    // A well-formed answer still gets through.
    fake.setAnswer(R"({"code":0,"id":$ID,"metadata":{"dccPluginInfo":"R"}})");
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    wchar_t text[128] = {};
    // A well-formed answer returns more than 1, and the text it writes contains dccPluginInfo.
    EXPECT_GT(Q7GetMetaData(s, text, 128), 1);
    EXPECT_NE(std::wstring(text).find(L"dccPluginInfo"), std::wstring::npos);
}
