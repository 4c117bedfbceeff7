// StartLinkQ7Render and Q7InitTesslineClient: each result code from the condition that causes it.
#include "LinkedRendererTest.h"

#include "q7wire/Socket.h"

#include <atomic>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <poll.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Something else than a renderer on the port: it closes at once, never answers, or answers junk.
class FakeServer {
public:
    enum class Behaviour { Close, Silent, Junk };
    FakeServer(uint16_t port, Behaviour behaviour) : listener_(q7wire::Socket::listenLoopback(port))
    {
        thread_ = std::thread([this, behaviour] {
            q7wire::Socket client = listener_.accept();
            if (behaviour == Behaviour::Junk)
                client.sendAll("HTTP/1.1 400 Bad Request\r\n\r\n", 28, std::chrono::milliseconds(1000));
            if (behaviour != Behaviour::Close) {
                char byte;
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

void writeExecutable(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
    ::chmod(file.c_str(), 0755);
}

} // namespace

using LinkTest = LinkedRendererTest;

struct StateCase {
    const char* name;
    std::vector<std::string> args;
    int code;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkStateTest : public LinkedRendererTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(LinkStateTest, RunningRendererInThisStateAnswersItsCode)
{
    startRenderer(GetParam().args);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), GetParam().code);
}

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
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
    // Even with a renderer running: the install folder comes first.
    startRenderer();
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
}

TEST_F(LinkTest, SetQ7RenderPathAcceptsOnlyAFolderHoldingTheRenderer)
{
    std::filesystem::create_directories(dir / "empty");
    ::setenv("Q7_RENDER_PATH", (dir / "empty").c_str(), 1);
    EXPECT_FALSE(SetQ7RenderPath((q7wire::wideFromUtf8((dir / "empty").string())).c_str()));
    EXPECT_FALSE(SetQ7RenderPath(nullptr));
    EXPECT_FALSE(SetQ7RenderPath(q7wire::wideFromUtf8(q7test::rendererExecutable().string()).c_str())) << "a file, not a folder";
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 1);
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
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the renderer holds the write end";
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 0) << "end of file";
    ::close(fds[0]);
    const auto info = q7plugin::testing::rendererRequest({{"request", "info"}});
    ASSERT_TRUE(info);
    EXPECT_GT((*info)["pid"].get<int>(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "logs" / "v7ireduz.log"));
    EXPECT_EQ(StartLinkQ7Render(document("second.3dm").c_str()), 0) << "the running one is reused";
    EXPECT_EQ(q7plugin::testing::rendererRequest({{"request", "info"}}).value()["pid"], (*info)["pid"]);
}

TEST_F(LinkTest, RendererThatCannotBeStartedMustBeLaunchedByHand)
{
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
    writeExecutable(dir / "slow" / "v7ireduz", "#!/bin/sh\nexec sleep 3\n");
    ::setenv("Q7_RENDER_PATH", (dir / "slow").c_str(), 1);
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 2);
}

TEST_F(LinkTest, SomethingElseOnThePortIsANetworkError)
{
    ::setenv("Q7_RENDER_TIMEOUT_MS", "300", 1);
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
    EXPECT_EQ(Q7GetRenderVersion(small, 4), 3);
    EXPECT_STREQ(small, L"2.6");
}

TEST_F(LinkTest, StreamFollowsTheRendererState)
{
    auto& r = startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    r.set({{"updating", true}});
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 5);
    r.set({{"updating", false}});
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0) << "a healthy stream is kept";
    r.kill();
    EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 8);
    EXPECT_EQ(Q7InitTesslineClient("192.168.1.1", 1234, 90000, "rhino"), 8) << "only loopback";
}

TEST_F(LinkTest, RelinkAfterTheRendererRestarted)
{
    startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    renderer->kill();
    startRenderer();
    EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
}
