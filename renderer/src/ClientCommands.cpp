/*
 * Runs one command-line mode and turns it into an exit code. Reading a package is done locally
 * with PackageReader and needs no renderer. Every other mode builds one JSON request and hands it
 * to ask. ask connects to the renderer on the loopback address, passes the greeting with the user
 * secret, sends the request as a single frame and reads a single reply. The exit code is 0 on
 * success, 1 for any refusal or exception, and 2 for a mode that is not a client mode.
 */
#include "ClientCommands.h"

#include "PackageReader.h"
#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"

#include <cstdio>
#include <fmt/format.h>
#include <iostream>
#include <stdexcept>

namespace v7ireduz {

namespace {

// Each socket step uses this bound: connecting, sending, each read, and the greeting's absolute
// deadline of now plus 30 s.
constexpr std::chrono::milliseconds kTimeout{30000};
// The dump of a real model runs to tens of megabytes, far beyond what any other reply needs.
constexpr uint64_t kMaxReplyPayload = uint64_t(1) << 30;

nlohmann::json ask(uint16_t port, const std::string& secret, const nlohmann::json& request)
{
    q7wire::Socket socket = q7wire::Socket::connect("127.0.0.1", port, kTimeout);
    q7wire::SocketSource source(socket, kTimeout, 4096);
    const nlohmann::json greeting =
        q7wire::greetRenderer(socket, source, {{"role", "control"}, {"client", "v7ireduz-cli"}, {"token", "cli"}}, secret,
                              std::chrono::steady_clock::now() + kTimeout);
    // A greeting without "code" counts as -1, so it is refused like any nonzero code, with the
    // reply's "error" text when it has one.
    if (greeting.value("code", -1) != 0)
        throw std::runtime_error(greeting.value("error", std::string("the renderer refused the greeting")));
    q7wire::sendJsonFrame(socket, q7wire::FrameType::Request, request, kTimeout);
    return q7wire::readJsonPayload(source, q7wire::readFrameHeader(source), kMaxReplyPayload);
}

// A real model's package holds millions of numbers; a brief dump gives each mesh array's length.
void shortenMeshArrays(nlohmann::json& package)
{
    // Each listed array is replaced by its element count. For example, a "positions" array of 9
    // numbers becomes 9.
    for (auto& model : package["models"])
        for (auto& node : model["nodes"])
            if (node.contains("meshes"))
                for (auto& mesh : node["meshes"])
                    for (const char* key : {"positions", "normals", "uvs", "indices"})
                        if (mesh.contains(key))
                            mesh[key] = mesh[key].size();
}

} // namespace

int runClientCommand(const RendererOptions& options)
{
    try {
        nlohmann::json request;
        switch (options.mode) {
        case RendererOptions::Mode::DumpPackage: {
            // Only this mode runs without a renderer, so it never loads the secret or opens a
            // socket.
            nlohmann::json package = PackageReader::read(options.file);
            if (options.brief)
                shortenMeshArrays(package);
            std::cout << package.dump(2) << '\n';
            return 0;
        }
        case RendererOptions::Mode::Dump:
            request = {{"request", "dump"}};
            break;
        case RendererOptions::Mode::Set:
            request = {{"request", "set"}, {"values", options.values}};
            break;
        case RendererOptions::Mode::Open:
            // The path is made absolute before it is sent, so it does not depend on the client's
            // working directory.
            request = {{"request", "open"}, {"path", std::filesystem::absolute(options.file).string()}};
            break;
        case RendererOptions::Mode::Shutdown:
            request = {{"request", "shutdown"}};
            break;
        default:
            return 2;
        }
        // The secret is loaded only when a renderer is asked. A failure to load it, connect or
        // greet is thrown and caught below, giving exit code 1.
        const nlohmann::json reply = ask(options.port, q7wire::loadUserSecret(options.secretFile), request);
        if (reply.value("code", -1) != 0) {
            std::cerr << "v7ireduz: " << reply.value("error", reply.dump()) << '\n';
            return 1;
        }
        // A dump prints only the renderer's "dump" member. The other modes print the whole reply,
        // including its "code".
        std::cout << (options.mode == RendererOptions::Mode::Dump ? reply["dump"] : reply).dump(2) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "v7ireduz: " << e.what() << '\n';
        return 1;
    }
}

} // namespace v7ireduz
