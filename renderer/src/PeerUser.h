// Which local user holds the other end of a loopback TCP connection, asked of the kernel's table
// of sockets (sock_diag): one exact lookup by the connection's addresses, no listing.
#pragma once

#include "q7wire/Socket.h"

#include <netinet/in.h>
#include <optional>
#include <sys/types.h>

namespace v7ireduz {

// The user of the TCP socket whose own address is `local` and whose peer is `remote`; no value
// when no such socket is open or the kernel does not say.
std::optional<uid_t> socketUser(const sockaddr_in& local, const sockaddr_in& remote);

// The user of the peer's end of `connection`.
std::optional<uid_t> peerUser(const q7wire::Socket& connection);

} // namespace v7ireduz
