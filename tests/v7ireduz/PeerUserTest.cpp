// The user of a loopback connection's other end, as the kernel tells it.
#include "OtherUserFlood.h"
#include "PeerUser.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

// Connects over loopback from this process, so both ends of the pair belong to the effective user.
// A connection made by the other-user helper must then report that helper's fixed user instead.
TEST(PeerUser, IsTheUserOfTheProcessThatConnected)
{
    q7wire::Socket listener = q7wire::Socket::listenLoopback(0);
    const q7wire::Socket own = q7wire::Socket::connect("127.0.0.1", listener.localPort(), std::chrono::seconds(5));
    const q7wire::Socket accepted = listener.accept();
    EXPECT_EQ(v7ireduz::peerUser(accepted), ::geteuid());
    EXPECT_EQ(v7ireduz::peerUser(own), ::geteuid()) << "either end";

    q7test::OtherUserFlood other(listener.localPort(), 1);
    // The helper reports a failure text when it cannot run as another user, and the test then
    // skips instead of failing.
    if (!other.failure().empty())
        GTEST_SKIP() << other.failure();
    ASSERT_TRUE(other.waitForConnections(1, std::chrono::seconds(10)));
    EXPECT_EQ(v7ireduz::peerUser(listener.accept()), q7test::OtherUserFlood::kUser);
}

TEST(PeerUser, IsNotFoundWhereNoSocketIs)
{
    sockaddr_in nowhere{};
    nowhere.sin_family = AF_INET;
    nowhere.sin_port = htons(1);
    nowhere.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The test expects no socket whose local and remote ends are both loopback port 1, so the
    // lookup finds no user.
    EXPECT_EQ(v7ireduz::socketUser(nowhere, nowhere), std::nullopt);

    q7wire::Socket listener = q7wire::Socket::listenLoopback(0);
    sockaddr_in listening = nowhere;
    listening.sin_port = htons(listener.localPort());
    EXPECT_EQ(v7ireduz::socketUser(listening, nowhere), std::nullopt) << "a listener is no connection's end";
    // A default-constructed socket has no connection, and peerUser answers nullopt for it.
    EXPECT_EQ(v7ireduz::peerUser(q7wire::Socket()), std::nullopt);
}
