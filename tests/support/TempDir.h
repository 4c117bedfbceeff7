// A temporary folder with a non-ASCII name, removed with its content at the end of the scope.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "q7test")
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "_новый_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
