// Writes a file under a temporary name beside its target and renames it into place, so readers
// never see half a file and a failed write leaves none. Asked to (`NewInPlace`), a file that does
// not exist yet is created exclusively and written in place instead: there is no whole file that
// half a new one could replace, and a failed write still removes what it wrote.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace q7wire {

class AtomicFile {
public:
    enum Mode { ThroughTemporary, NewInPlace };

    // Throws std::runtime_error when the file cannot be created.
    explicit AtomicFile(std::filesystem::path target, Mode mode = ThroughTemporary);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Throws std::runtime_error when anything written did not reach the disk.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty while the target itself is written
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace q7wire
