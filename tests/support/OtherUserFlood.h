// Another local user bent on keeping the user out: a child process that switches to uid and gid
// 65534 ("nobody") and holds many connections to a loopback port at once, each made again as soon as
// it ends. Switching user needs root; without it the flood says why.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace q7test {

class OtherUserFlood {
public:
    static constexpr uid_t kUser = 65534;

    // Returns once the child runs as the other user, or could not switch (see failure()).
    OtherUserFlood(uint16_t port, int count);
    // Kills the child and waits for it.
    ~OtherUserFlood();
    OtherUserFlood(const OtherUserFlood&) = delete;
    OtherUserFlood& operator=(const OtherUserFlood&) = delete;

    // Why the child does not run as the other user; empty when it does.
    const std::string& failure() const { return failure_; }
    // The connections the child made so far.
    uint64_t connections() const { return connections_->load(); }
    // True once the child has made `count` connections; waits at most `timeout`.
    bool waitForConnections(uint64_t count, std::chrono::milliseconds timeout) const;

private:
    pid_t pid_ = -1;
    std::atomic<uint64_t>* connections_; // shared with the child
    std::string failure_;
};

} // namespace q7test
