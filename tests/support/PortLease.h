// A loopback port that no other test process on this machine holds: claimed by a name in the
// abstract socket namespace, checked free, and released when the lease ends.
#pragma once

#include <cstdint>

namespace q7test {

class PortLease {
public:
    PortLease();
    ~PortLease();
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;

    uint16_t port() const { return port_; }

private:
    uint16_t port_ = 0;
    int claimFd_ = -1;
};

} // namespace q7test
