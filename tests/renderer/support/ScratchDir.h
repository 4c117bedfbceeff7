// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// The name carries non-ASCII characters unless asked not to.
#pragma once

#include <filesystem>
#include <string>

namespace q7test {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "q7-тест");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace q7test
