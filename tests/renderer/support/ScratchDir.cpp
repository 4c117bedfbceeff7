/*
 * Creates a uniquely named folder with mkdtemp under the system's temporary folder. The destructor
 * removes the folder and everything in it, ignoring errors.
 */
#include "ScratchDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace q7test {

ScratchDir::ScratchDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace q7test
