// A small HTTPS server on 127.0.0.1 for the update check's tests, with a certificate authority of
// its own made when the test starts (the openssl program). It answers every request with the
// answer set last, or holds the connection without answering. Every wait is bounded.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

class TestHttpsServer {
public:
    // Makes the authority and the server's certificate in folder; throws when openssl fails.
    explicit TestHttpsServer(const std::filesystem::path& folder);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // "https://127.0.0.1:<port>"
    std::string baseAddress() const;
    const std::filesystem::path& authorityFile() const { return authority_; }

    void answer(int status, std::string body);
    // Accepts requests and never answers them.
    void hold();
    std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    void serve();
    void handle(int client);

    std::filesystem::path authority_;
    std::filesystem::path certificate_;
    std::filesystem::path key_;
    void* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    bool hold_ = false;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};
