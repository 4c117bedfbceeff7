// The one exception type of the archive library. Every failure of loading the library, reading an
// input or writing an archive arrives as this, with a message that names the file and the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace archive {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace archive
