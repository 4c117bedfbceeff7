// Runs a program of the build as a child process with extra environment variables, feeds its
// standard input and collects its output. Every wait is bounded.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1: killed after the time-out
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, const std::string& input = {},
                         std::chrono::seconds timeout = std::chrono::seconds(60));

// A child that keeps running while the test works; its standard input stays open until close().
class RunningProcess {
public:
    RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {});
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    // Waits (bounded) until the output holds the text; false on time-out or exit.
    bool waitForOutput(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30));
    void write(const std::string& text);
    // Closes standard input and waits for the exit; returns the exit code (-1 when killed).
    int close(std::chrono::seconds timeout = std::chrono::seconds(30));
    const std::string& output() const { return out_; }

private:
    void drain(int timeoutMs);

    int pid_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    std::string out_;
};

// Folder of the built executables (build/bin).
std::filesystem::path binaryFolder();
