#include "TestHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ProcessRunner.h"

namespace {

constexpr int kPollMs = 50;
// A held connection is let go after this long, so the server never outlives a test by much.
constexpr auto kHoldLimit = std::chrono::seconds(10);

// Searches each PATH folder in order and returns the first that holds the program; with PATH unset
// it tries /usr/bin and then /bin.
std::filesystem::path findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (std::filesystem::exists(std::filesystem::path(folder) / name))
            return std::filesystem::path(folder) / name;
    throw std::runtime_error(name + " is not installed");
}

// A non-zero exit throws with the tool's error output; each run is limited to 30 seconds.
void run(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    const ProcessResult r = runProcess(program, args, {}, {}, std::chrono::seconds(30));
    if (r.exitCode != 0)
        throw std::runtime_error("openssl failed: " + r.err);
}

std::string statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Other codes get a generic reason phrase; the status number still goes out unchanged.
    default: return "Status";
    }
}

// Header names are compared lower-cased, so name must be passed in lower case. The value has
// leading spaces and trailing CR and spaces trimmed, so "Content-Length: 12\r" gives "12". A
// missing header gives an empty string.
std::string headerValue(const std::string& head, const std::string& name)
{
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == name) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r ") + 1);
            return value;
        }
    }
    return {};
}

} // namespace

TestHttpsServer::TestHttpsServer(const std::filesystem::path& folder)
    : authority_(folder / "ca.pem"), certificate_(folder / "server.pem"), key_(folder / "server.key")
{
    const auto openssl = findProgram("openssl");
    const std::string dir = folder.string() + "/";
    run(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  dir + "ca.key", "-out", authority_.string(), "-days", "2", "-subj", "/CN=Q7 Test Authority",
                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
    run(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  key_.string(), "-out", dir + "server.csr", "-subj", "/CN=127.0.0.1"});
    std::ofstream(dir + "server.ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    run(openssl, {"x509", "-req", "-in", dir + "server.csr", "-CA", authority_.string(), "-CAkey", dir + "ca.key",
                  "-CAcreateserial", "-out", certificate_.string(), "-days", "2", "-extfile", dir + "server.ext"});

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_file(context, certificate_.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key_.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("the server's certificate does not load");
    context_ = context;

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the chosen one back for port_.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the server cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts last, after the context, listener and port it uses are all set.
    thread_ = std::thread([this] { serve(); });
}

TestHttpsServer::~TestHttpsServer()
{
    // serve and handle check stop_ after each bounded poll or read, so the join returns soon after
    // this is set.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string TestHttpsServer::baseAddress() const { return "https://127.0.0.1:" + std::to_string(port_); }

void TestHttpsServer::answer(int status, std::string body)
{
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    // Clearing hold means the next request gets this reply instead of being held.
    hold_ = false;
}

void TestHttpsServer::hold()
{
    std::lock_guard lock(mutex_);
    hold_ = true;
}

std::vector<RecordedRequest> TestHttpsServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void TestHttpsServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void TestHttpsServer::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // Polling with a timeout instead of blocking in accept lets the loop notice stop_.
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle(client);
        ::close(client);
    }
}

// One request per connection; a client that does not speak TLS, or leaves, is dropped.
void TestHttpsServer::handle(int client)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, client);
    const auto started = std::chrono::steady_clock::now();
    const auto timedOut = [&] { return stop_ || std::chrono::steady_clock::now() - started > kHoldLimit; };
    // The receive timeout makes blocking TLS reads give up every kPollMs, so the handshake and
    // read loops can check timedOut.
    timeval receiveTimeout{0, kPollMs * 1000};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof(receiveTimeout));

    int accepted = 0;
    // The handshake is retried only while it is waiting for data; any other error or a timeout
    // leaves accepted at or below zero, and the connection is dropped unread.
    while ((accepted = SSL_accept(ssl)) <= 0 && !timedOut()) {
        const int error = SSL_get_error(ssl, accepted);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            break;
    }
    std::string request;
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;
    while (accepted == 1 && !timedOut()) {
        char buffer[4096];
        const int n = SSL_read(ssl, buffer, sizeof(buffer));
        if (n > 0) {
            request.append(buffer, static_cast<size_t>(n));
        } else if (SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ) {
            break;
        }
        // The head's end is found once, and Content-Length is read from it then. Example: a head
        // ending at offset 100 with length 12 completes once 100 + 4 + 12 = 116 bytes have
        // arrived. A missing length counts as 0.
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos)
            contentLength = std::strtoul(headerValue(request.substr(0, headEnd), "content-length").c_str(), nullptr, 10);
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + contentLength)
            break;
    }
    // Only a request whose head arrived is recorded and answered; anything else just has its
    // connection closed.
    if (headEnd != std::string::npos) {
        const std::string head = request.substr(0, headEnd);
        RecordedRequest recorded;
        std::istringstream firstLine(head.substr(0, head.find("\r\n")));
        // Method and path are the first two words of the request line.
        firstLine >> recorded.method >> recorded.path;
        recorded.contentType = headerValue(head, "content-type");
        recorded.body = request.substr(headEnd + 4);
        int status = 0;
        std::string body;
        bool hold = false;
        {
            // The reply settings are copied under the lock, so answer or hold can change them
            // while this reply is being written.
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            status = status_;
            body = body_;
            hold = hold_;
        }
        if (hold) {
            // A held connection reads and discards whatever the client sends, until the client
            // closes or fails, the hold limit passes or the server stops.
            while (!timedOut()) {
                pollfd p{client, POLLIN, 0};
                if (::poll(&p, 1, kPollMs) > 0) {
                    char b[256];
                    if (SSL_read(ssl, b, sizeof(b)) <= 0 && SSL_get_error(ssl, 0) != SSL_ERROR_WANT_READ)
                        break;
                }
            }
        } else {
            // Content-Length and Connection: close tell the client that this one reply ends the
            // exchange.
            const std::string response = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                                         "\r\nContent-Type: application/json\r\nContent-Length: " +
                                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            SSL_write(ssl, response.data(), static_cast<int>(response.size()));
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
}
