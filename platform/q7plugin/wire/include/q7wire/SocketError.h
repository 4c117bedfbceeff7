// A socket that failed: refused, timed out, closed by the peer, or another error.
#pragma once

#include <stdexcept>
#include <string>

namespace q7wire {

class SocketError : public std::runtime_error {
public:
    enum class Kind { Refused, TimedOut, Closed, Failed };
    SocketError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace q7wire
