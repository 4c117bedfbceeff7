// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the scope. The name carries non-ASCII characters, so every test that writes files also checks
// that paths are not narrowed on the way.
#pragma once

#include <filesystem>
#include <string>

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "q7test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
