// A packaged scene that cannot be read; the message names the package and the entry at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace v7ireduz {

class PackageError : public std::runtime_error {
public:
    explicit PackageError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace v7ireduz
