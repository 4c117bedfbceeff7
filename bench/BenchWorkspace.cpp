/*
 * Builds a throwaway run folder under the temp directory and copies the plug-in's files into it.
 * It then points the plug-in, logs, settings and renderer at that folder through environment
 * variables, which child processes inherit. The destructor deletes the folder unless keep was
 * called.
 */
#include "BenchWorkspace.h"

#include "BenchSystem.h"

#include <cstdlib>
#include <stdexcept>

std::filesystem::path BenchWorkspace::binaryFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the working directory when /proc/self/exe cannot be read.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

BenchWorkspace::BenchWorkspace(const std::string& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern names the created folder.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder in " + std::filesystem::temp_directory_path().string());
    // folder_ must be set first, because plugIn() is built from it.
    folder_ = pattern;
    const auto plugInFolder = plugIn().parent_path();
    std::filesystem::create_directories(plugInFolder);
    // copy_file throws when a source is missing or the target already exists.
    for (const char* file : {"Q7Conv.rhp", "Ravelin.dll", "waiting.gif"})
        std::filesystem::copy_file(binaryFolder() / file, plugInFolder / file);

    const std::pair<const char*, std::string> environment[] = {
        // The copied plug-in finds its libraries in the build's bin folder.
        {"LD_LIBRARY_PATH", binaryFolder().string()},
        {"Q7_LOG_DIR", (folder_ / "logs").string()},
        {"XDG_CONFIG_HOME", (folder_ / "config").string()},
        {"Q7_RENDER_PORT", std::to_string(freePort())},
        {"Q7_RENDER_PATH", binaryFolder().string()},
        {"V7IREDUZ_DATA_DIR", (folder_ / "data").string()},
        {"V7IREDUZ_IDLE_EXIT_S", "120"},
        {"RAVELIN_EVENTS_FILE", (folder_ / "events.jsonl").string()},
        // Nothing listens there: the update check fails at once and offers nothing.
        {"Q7_UPDATE_SERVICE_URL", "http://127.0.0.1:1"},
    };
    for (const auto& [key, value] : environment)
        ::setenv(key, value.c_str(), 1);
}

BenchWorkspace::~BenchWorkspace()
{
    if (keep_)
        return;
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(folder_, ec);
}
