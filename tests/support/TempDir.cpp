#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>

TempDir::TempDir(const std::string& prefix)
{
    // mkdtemp picks a name no other test process holds and creates it in one step.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_новый_XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder for " + prefix);
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
