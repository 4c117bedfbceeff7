// HTTP requests in the shapes of the cpr library, over libcurl: a POST with a body, headers and a
// total time-out, synchronous or with a completion callback run on a task of its own.
//
// HTTPS peers are verified against the system's certificate authorities, or against the file the
// environment variable CURL_CA_BUNDLE names (tests make their own authority).
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <utility>

namespace cpr {

struct Url {
    Url() = default;
    Url(std::string text) : str_(std::move(text)) {}
    Url(const char* text) : str_(text) {}
    const std::string& str() const { return str_; }

private:
    std::string str_;
};

struct Body {
    Body() = default;
    Body(std::string text) : str_(std::move(text)) {}
    Body(const char* text) : str_(text) {}
    const std::string& str() const { return str_; }

private:
    std::string str_;
};

struct CaseInsensitiveCompare {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Header = std::map<std::string, std::string, CaseInsensitiveCompare>;

// The whole transfer, connection included.
struct Timeout {
    Timeout(std::chrono::milliseconds duration) : ms(duration) {}
    Timeout(std::int32_t milliseconds) : ms(milliseconds) {}
    std::chrono::milliseconds ms;
};

enum class ErrorCode {
    OK = 0,
    CONNECTION_FAILURE,
    EMPTY_RESPONSE,
    HOST_RESOLUTION_FAILURE,
    INTERNAL_ERROR,
    INVALID_URL_FORMAT,
    NETWORK_RECEIVE_ERROR,
    NETWORK_SEND_FAILURE,
    OPERATION_TIMEDOUT,
    SSL_CONNECT_ERROR,
    SSL_REMOTE_CERTIFICATE_ERROR,
    UNSUPPORTED_PROTOCOL,
    UNKNOWN_ERROR,
};

struct Error {
    ErrorCode code = ErrorCode::OK;
    std::string message;
    explicit operator bool() const { return code != ErrorCode::OK; }
};

struct Response {
    long status_code = 0;
    std::string text;
    Header header;
    Url url;
    double elapsed = 0;
    Error error;
};

namespace detail {
struct PostRequest {
    Url url;
    Body body;
    Header header;
    std::chrono::milliseconds timeout{0};

    void set(Url u) { url = std::move(u); }
    void set(Body b) { body = std::move(b); }
    void set(Header h) { header = std::move(h); }
    void set(Timeout t) { timeout = t.ms; }
};
Response perform(const PostRequest& request);
} // namespace detail

// Blocks until the response is there, the transfer failed or the time-out passed.
template <typename... Ts>
Response Post(Ts&&... ts)
{
    detail::PostRequest request;
    (request.set(std::forward<Ts>(ts)), ...);
    return detail::perform(request);
}

// Posts on a task of its own and calls then with the response there (runs on that task's thread).
// The future holds then's result; like any future of std::async, destroying it waits for the task.
template <typename Then, typename... Ts>
auto PostCallback(Then then, Ts... ts)
{
    return std::async(std::launch::async,
                      [then = std::move(then), ts...]() mutable { return then(Post(std::move(ts)...)); });
}

} // namespace cpr
