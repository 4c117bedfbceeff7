// Where the renderer is installed: the folder given to SetQ7RenderPath, else Q7_RENDER_PATH,
// else the folder Q7Plugin itself was loaded from. Thread-safe.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace q7plugin {

class InstallFolder {
public:
    static constexpr const char* kExecutableName = "v7ireduz";

    // Accepts only a folder holding the renderer executable.
    bool choose(const std::filesystem::path& folder);
    std::filesystem::path folder() const;
    // The renderer executable, when the folder holds one.
    std::optional<std::filesystem::path> executable() const;

    static bool holdsRenderer(const std::filesystem::path& folder);

private:
    mutable std::mutex mutex_;
    // guarded by mutex_
    std::optional<std::filesystem::path> chosen_;
};

} // namespace q7plugin
