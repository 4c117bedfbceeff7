// The greeting that opens every connection to the renderer, the control link's and the mesh
// stream's alike: a Hello naming the connection's role, the proofs of the user's secret both ways
// (q7wire/Greeting.h), then the renderer's answer.
#pragma once

#include "q7wire/Socket.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace q7plugin {

// The renderer's answer to a greeting it did not refuse.
struct GreetingAnswer {
    int code = 0; // a result code from 0 to 10; what it means is the caller's to judge
    nlohmann::json reply;
};

// Greets the renderer on a fresh `socket` as `role` ("control" or "stream"), naming itself
// `client` and carrying the process's `token`, proving the user's `secret` once the renderer has
// proved it; the answer must arrive by `deadline`. Throws (q7wire::WireError, q7wire::SocketError)
// when the greeting cannot be sent, the renderer does not prove the secret, the answer is missing
// or malformed, or the renderer refuses the greeting (result -1).
GreetingAnswer greetRenderer(q7wire::Socket& socket, const std::string& role, const std::string& client,
                             const std::string& token, const std::string& secret,
                             std::chrono::steady_clock::time_point deadline);

} // namespace q7plugin
