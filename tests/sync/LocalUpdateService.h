// A plain-HTTP update service on 127.0.0.1 for scenario tests: answers every request with the
// same JSON body and counts the requests. Serves on a thread of its own until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class LocalUpdateService {
public:
    explicit LocalUpdateService(std::string body);
    ~LocalUpdateService();
    LocalUpdateService(const LocalUpdateService&) = delete;
    LocalUpdateService& operator=(const LocalUpdateService&) = delete;

    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

private:
    void serve();
    void answer(int connection);

    std::string body_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
