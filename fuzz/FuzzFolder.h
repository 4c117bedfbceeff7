// A fresh folder under the system's temporary folder for the files a fuzz target needs, made at
// its first use and removed with everything in it when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::filesystem::path& fuzzFolder(const char* target)
{
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder = [&] {
        std::string pattern = (std::filesystem::temp_directory_path() / ("q7-fuzz-" + std::string(target) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return Folder{pattern};
    }();
    return folder.path;
}
