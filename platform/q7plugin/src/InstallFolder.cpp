/*
 * Locates the renderer executable. A folder given to choose wins, then Q7_RENDER_PATH, then the
 * folder of the loaded library holding this code. choose accepts a folder only if it holds an
 * executable regular file with the renderer's name. executable applies the same test to whichever
 * folder was picked.
 */
#include "InstallFolder.h"

#include "Environment.h"

#include <dlfcn.h>
#include <unistd.h>

namespace q7plugin {

namespace {

std::filesystem::path libraryFolder()
{
    Dl_info info{};
    // dladdr on a function of this library gives the path of the loaded library file; links are
    // resolved when possible.
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto file = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname).parent_path() : file.parent_path();
}

} // namespace

bool InstallFolder::holdsRenderer(const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    const std::filesystem::path exe = folder / kExecutableName;
    std::error_code ec;
    return std::filesystem::is_regular_file(exe, ec) && ::access(exe.c_str(), X_OK) == 0;
}

bool InstallFolder::choose(const std::filesystem::path& folder)
{
    if (!holdsRenderer(folder))
        return false;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    std::lock_guard lock(mutex_);
    // If absolute fails, the folder is kept as given.
    chosen_ = ec ? folder : absolute;
    return true;
}

std::filesystem::path InstallFolder::folder() const
{
    {
        std::lock_guard lock(mutex_);
        if (chosen_)
            return *chosen_;
    }
    // These two sources are not checked here; executable checks them.
    if (auto env = environment::installFolderOverride())
        return *env;
    return libraryFolder();
}

std::optional<std::filesystem::path> InstallFolder::executable() const
{
    const std::filesystem::path dir = folder();
    if (!holdsRenderer(dir))
        return std::nullopt;
    return dir / kExecutableName;
}

} // namespace q7plugin
