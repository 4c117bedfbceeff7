// rhinohost with the plug-in on a document, fed commands through its input as a user types them.
// After each command the host runs its loop until it is idle, then prompts again: the number of
// prompts tells how many commands it has finished. Every wait is bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

class HostProcess {
public:
    HostProcess(const std::filesystem::path& plugIn, const std::filesystem::path& document);
    // Leaves the host (Exit), killing it when it does not end in time.
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    void command(const std::string& line);
    // The prompts printed so far (the first comes once the document is open and the host idle).
    size_t prompts();
    // False when the host ended or the time ran out first.
    bool waitForPrompts(size_t count, std::chrono::seconds timeout);
    const std::string& output() const { return output_; }

    pid_t pid() const { return pid_; }
    // Resident bytes now, and the most since the last resetPeak.
    uint64_t residentBytes() const;
    uint64_t peakBytes() const;
    void resetPeak() const;

private:
    void readAvailable();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    std::string output_;
    size_t prompts_ = 0;
    size_t scanned_ = 0;
};
