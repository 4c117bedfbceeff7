#include "PeerUser.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace v7ireduz {

std::optional<uid_t> socketUser(const sockaddr_in& local, const sockaddr_in& remote)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_sport = local.sin_port;
    request.body.id.idiag_dport = remote.sin_port;
    request.body.id.idiag_src[0] = local.sin_addr.s_addr;
    request.body.id.idiag_dst[0] = remote.sin_addr.s_addr;
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    std::optional<uid_t> user;
    // The kernel answers a request within its send, so the answer is there to read at once.
    alignas(nlmsghdr) char answer[1024];
    if (::send(fd, &request, sizeof request, 0) == static_cast<ssize_t>(sizeof request)) {
        const ssize_t n = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        if (n > 0 && NLMSG_OK(header, static_cast<size_t>(n)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            // An end closed and waiting out TIME_WAIT has no user any more (the kernel says 0),
            // and a listener found at those addresses is no connection's end.
            if (found->idiag_state != TCP_TIME_WAIT && found->idiag_state != TCP_LISTEN)
                user = found->idiag_uid;
        }
    }
    ::close(fd);
    return user;
}

std::optional<uid_t> peerUser(const q7wire::Socket& connection)
{
    sockaddr_in local{};
    sockaddr_in remote{};
    socklen_t localSize = sizeof local;
    socklen_t remoteSize = sizeof remote;
    if (::getsockname(connection.fd(), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        ::getpeername(connection.fd(), reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0 ||
        local.sin_family != AF_INET || remote.sin_family != AF_INET)
        return std::nullopt;
    // The peer's socket has the same two addresses, the other way round.
    return socketUser(remote, local);
}

} // namespace v7ireduz
