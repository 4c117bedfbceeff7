// What happens to the names of one folder from construction on, as inotify reports it: each event
// a word and the name ("create 1.q7Mesh", "moved-to 1.q7Mesh", "moved-from 1.q7Mesh.part").
// The kernel queues an event before the call that caused it returns, so no wait is needed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The events since the last call.
    std::vector<std::string> events();

private:
    int fd_ = -1;
};
