// Malformed input on the wire or in a file: the message says what was wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace q7wire {

class WireError : public std::runtime_error {
public:
    explicit WireError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace q7wire
