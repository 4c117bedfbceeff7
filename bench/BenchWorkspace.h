// The scratch world of one benchmark run: a folder of its own for logs, settings, the renderer's
// data and the plug-in's copy, the environment that points the plug-in, Q7Plugin and the renderer
// there (on a port of their own), and its removal at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class BenchWorkspace {
public:
    // `name` prefixes the scratch folder in /tmp. Sets the environment of this process, which
    // the host processes it starts inherit.
    explicit BenchWorkspace(const std::string& name);
    ~BenchWorkspace();
    BenchWorkspace(const BenchWorkspace&) = delete;
    BenchWorkspace& operator=(const BenchWorkspace&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Leaves the folder (logs and all) in place at the end, for a look at what happened.
    void keep() { keep_ = true; }
    // The copy of the plug-in that rhinohost loads (it writes beside itself).
    std::filesystem::path plugIn() const { return folder_ / "plug-ins" / "Q7 Tidelink" / "Q7Conv.rhp"; }
    // build/bin: rhinohost, v7ireduz and the plug-in as built.
    static std::filesystem::path binaryFolder();

private:
    std::filesystem::path folder_;
    bool keep_ = false;
};
