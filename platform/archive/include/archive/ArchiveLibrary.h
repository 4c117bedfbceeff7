// The compression library, loaded from a file for as long as the object lives. Writers made on it
// must not outlive it.
#pragma once

#include <memory>
#include <string>

#include "archive/ZipEngine.h"

namespace archive {

class ArchiveLibrary {
public:
    // Loads the library file at the UTF-8 path; throws ArchiveError when it is missing or unusable.
    explicit ArchiveLibrary(const std::string& utf8Path);
    ~ArchiveLibrary();
    ArchiveLibrary(const ArchiveLibrary&) = delete;
    ArchiveLibrary& operator=(const ArchiveLibrary&) = delete;

    const std::string& path() const { return path_; }
    // A fresh compression engine of the library.
    std::unique_ptr<ZipEngine> createEngine() const;

private:
    std::string path_;
    void* handle_ = nullptr;
    Q7ZipCreateEngineFn create_ = nullptr;
};

} // namespace archive
