/*
 * Runs a loopback HTTP listener on a port the kernel picks, answering each complete request with
 * the fixed body and counting those answers. The constructor binds, listens and reads back the
 * port before starting the serving thread, and serve handles one connection at a time.
 */
#include "LocalUpdateService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

LocalUpdateService::LocalUpdateService(std::string body) : body_(std::move(body))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding with port zero lets the kernel choose a free port, which getsockname then writes
    // back into address.
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LocalUpdateService::~LocalUpdateService()
{
    stop_ = true;
    // Joining comes before closing the listener because serve polls it until it sees stop_.
    thread_.join();
    ::close(listener_);
}

void LocalUpdateService::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor waits after setting stop_.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

// Reads the head and the body the head announces (bounded by 2 s of silence), then answers.
void LocalUpdateService::answer(int connection)
{
    std::string request;
    // This stays npos until the head is found, then becomes head end plus 4 plus Content-Length; a
    // head ending at 120 with length 30 gives 154.
    size_t wanted = std::string::npos;
    char buffer[4096];
    while (request.size() < wanted) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
        const size_t headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos && wanted == std::string::npos) {
            size_t contentLength = 0;
            // Only these two spellings are matched, so any other casing counts as no body.
            for (const char* name : {"Content-Length:", "content-length:"})
                if (const size_t at = request.find(name); at != std::string::npos && at < headEnd)
                    contentLength = std::stoul(request.substr(at + std::string(name).size()));
            wanted = headEnd + 4 + contentLength;
        }
    }
    // A request cut off by silence or close returns earlier, so it is neither counted nor
    // answered.
    ++requests_;
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
    size_t written = 0;
    while (written < response.size()) {
        const ssize_t n = ::write(connection, response.data() + written, response.size() - written);
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}
