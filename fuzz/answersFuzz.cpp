// What Q7Plugin reads from the renderer: the challenge and the answer of its greeting and the replies
// to its requests, sent by a peer on the renderer's port that follows the protocol (the user's
// secret proved both ways) up to the one answer chosen by the input. Every answer goes through the library's own calls, as the plug-in makes them; a
// malformed one must end as a result code, never as a crash, a hang or a read past the frame.
//
// The input: its first byte chooses the answer (low bits) and how it is sent (high bit); the rest
// is the answer. Framed, it becomes the payload of a frame of the answer's type, with every "$ID"
// replaced by the id of the request it answers; raw, it is sent as it is, frame header included.
// After the chosen answer the peer closes the connection, so the next input starts a new one.
#include "FuzzFolder.h"
#include "Q7Plugin.h"

#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/Socket.h"
#include "q7wire/SocketSource.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

// The answer an input replaces, by the request that asks for it.
enum class Answer { Greeting, Link, Metadata, Info, Settings, Challenge, Count };

const char* requestName(Answer answer)
{
    switch (answer) {
    case Answer::Link: return "link";
    case Answer::Metadata: return "metadata.get";
    case Answer::Info: return "info";
    case Answer::Settings: return "settings";
    default: return "";
    }
}

constexpr auto kBound = std::chrono::seconds(5);

class Peer {
public:
    Peer() : listener_(q7wire::Socket::listenLoopback(0))
    {
        thread_ = std::thread([this] { run(); });
    }

    uint16_t port() const { return listener_.localPort(); }

    // Serves the connections of one input until `call` returns, then ends the one still open.
    template <typename Call>
    void serve(Answer answer, bool raw, std::string text, Call call)
    {
        {
            std::lock_guard lock(mutex_);
            answer_ = answer;
            raw_ = raw;
            text_ = std::move(text);
        }
        call();
        std::unique_lock lock(mutex_);
        if (connection_)
            connection_->shutdown();
        // Every wait of the peer is bounded: a connection that does not end by then is a hang.
        if (!idle_.wait_for(lock, 2 * kBound, [&] { return !connection_; }))
            std::abort();
    }

private:
    static void send(q7wire::Socket& socket, q7wire::FrameType type, const std::string& text)
    {
        std::byte header[q7wire::kFrameHeaderSize];
        q7wire::encodeFrameHeader({type, text.size()}, header);
        socket.sendAll({{header, sizeof header}, {const_cast<char*>(text.data()), text.size()}}, kBound);
    }

    void run()
    {
        for (;;) {
            q7wire::Socket accepted = listener_.accept();
            {
                std::lock_guard lock(mutex_);
                connection_ = &accepted;
            }
            try {
                converse(accepted);
            } catch (const std::exception&) {
                // The library closed the connection or sent something the peer cannot read: the
                // input is over either way.
            }
            std::lock_guard lock(mutex_);
            connection_ = nullptr;
            accepted.close();
            idle_.notify_all();
        }
    }

    // Sends the chosen answer as the input asks.
    void answerWith(q7wire::Socket& socket, q7wire::FrameType type, const json& id)
    {
        std::unique_lock lock(mutex_);
        std::string text = text_;
        const bool raw = raw_;
        lock.unlock();
        if (raw) {
            socket.sendAll(text.data(), text.size(), kBound);
            return;
        }
        const std::string idText = id.dump();
        for (size_t at = text.find("$ID"); at != std::string::npos; at = text.find("$ID", at + idText.size()))
            text.replace(at, 3, idText);
        send(socket, type, text);
    }

    void converse(q7wire::Socket& socket)
    {
        q7wire::SocketSource source(socket, kBound, 4096);
        const json hello = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source), q7wire::kMaxGreetingPayload);
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            answer = answer_;
        }
        if (answer == Answer::Challenge) {
            answerWith(socket, q7wire::FrameType::HelloReply, nullptr);
            return;
        }
        // The library made the secret before it connected.
        if (!q7wire::challengeClient(socket, source, hello, q7wire::loadUserSecret(q7wire::userSecretFile()), kBound))
            std::abort();
        if (answer == Answer::Greeting) {
            answerWith(socket, q7wire::FrameType::HelloReply, nullptr);
            return;
        }
        send(socket, q7wire::FrameType::HelloReply, R"({"code":0,"version":"2.7.0.15"})");
        for (;;) {
            const auto header = q7wire::readFrameHeaderOrEnd(source, kBound);
            if (!header)
                return;
            const json request = q7wire::readJsonPayload(source, *header);
            const json id = request.value("id", json());
            const std::string name = request.value("request", std::string());
            if (name == requestName(answer)) {
                answerWith(socket, q7wire::FrameType::Reply, id);
                return;
            }
            json reply{{"code", 0}, {"id", id}};
            if (name == "info")
                reply["state"] = {{"version", "2.7.0.15"}};
            send(socket, q7wire::FrameType::Reply, reply.dump());
        }
    }

    q7wire::Socket listener_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable idle_;
    // guarded by mutex_
    q7wire::Socket* connection_ = nullptr;
    Answer answer_ = Answer::Greeting;
    bool raw_ = false;
    std::string text_;
};

struct Setup {
    Peer peer;
    std::wstring document;
    SessionHandle session = nullptr;
};

Setup& setup()
{
    static Setup* s = [] {
        const std::filesystem::path& dir = fuzzFolder("answers");
        // The install folder needs a renderer program; the peer on the port is found first, so it
        // never runs.
        std::filesystem::create_directories(dir / "renderer");
        const std::filesystem::path program = dir / "renderer" / "v7ireduz";
        std::ofstream(program) << "#!/bin/sh\nexit 1\n";
        ::chmod(program.c_str(), 0755);
        auto* created = new Setup;
        ::setenv("Q7_RENDER_PORT", std::to_string(created->peer.port()).c_str(), 1);
        ::setenv("Q7_RENDER_PATH", (dir / "renderer").c_str(), 1);
        ::setenv("Q7_RENDER_TIMEOUT_MS", "5000", 1);
        ::setenv("Q7_LOG_DIR", (dir / "logs").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        created->document = (dir / "model.3dm").wstring();
        created->session = CreateSession();
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Setup& s = setup();
    const auto answer = static_cast<Answer>((data[0] & 0x7F) % static_cast<int>(Answer::Count));
    const bool raw = (data[0] & 0x80) != 0;
    s.peer.serve(answer, raw, std::string(reinterpret_cast<const char*>(data + 1), size - 1), [&] {
        const int linked = StartLinkQ7Render(s.document.c_str());
        if (linked < -1 || linked > 10)
            std::abort();
        wchar_t text[256];
        switch (answer) {
        case Answer::Greeting:
        case Answer::Challenge:
        case Answer::Link:
            break;
        case Answer::Metadata: {
            const int needed = Q7GetMetaData(s.session, text, 256);
            if (needed < 1 || (needed <= 256 && text[needed - 1] != L'\0'))
                std::abort();
            break;
        }
        case Answer::Info:
            if (Q7GetRenderVersion(text, 256) < 0)
                std::abort();
            break;
        case Answer::Settings: {
            const int code = Q7SetSceneSettings(s.session, 1.0f, 3, 0);
            if (code < -1 || code > 10)
                std::abort();
            break;
        }
        case Answer::Count:
            break;
        }
    });
    return 0;
}
