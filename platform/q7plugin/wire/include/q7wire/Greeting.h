// The greeting that opens every connection to the renderer: both sides prove that they hold the
// user's secret (q7wire/UserSecret.h) without sending it.
//
//   client   -> Hello      {"role", "client", "token", "protocol", "nonce": Nc}
//   renderer -> HelloReply {"nonce": Nr, "proof": proof("renderer")}   (or {"code": -1, "error"})
//   client   -> Hello      {"proof": proof(role)}                      (only once the renderer's holds)
//   renderer -> HelloReply {"code", "version", ...}                    (or {"code": -1, "error"})
//
// proof(r) = HMAC-SHA256 keyed with the secret over "r\nPORT\nNc\nNr" (PORT: the renderer's port in
// decimal), as 64 hexadecimal digits; a nonce is 32 fresh random bytes as 64 hexadecimal digits. The
// nonces make every proof good for one connection only, the roles keep either side's proof from
// serving as the other's, and the port keeps a proof made for one renderer from opening another.
#pragma once

#include "q7wire/Socket.h"
#include "q7wire/SocketSource.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace q7wire {

inline constexpr const char* kRendererProofRole = "renderer";

// 32 random bytes from the system's generator, as 64 lowercase hexadecimal digits.
std::string makeNonce();
// True for 64 hexadecimal digits.
bool isNonce(std::string_view text);
std::string greetingProof(std::string_view secret, std::string_view role, uint16_t port, std::string_view clientNonce,
                          std::string_view rendererNonce);

// The client's side, from its Hello to the renderer's answer, which it returns unchecked (an
// answer with "code" -1 is a refusal; what the rest means is the caller's to judge). `hello` holds
// the role and the rest of the greeting; the nonce is added here. Every wait ends at `deadline`.
// Throws WireError when the renderer's proof is missing or wrong: nothing more is sent then.
nlohmann::json greetRenderer(Socket& socket, SocketSource& source, nlohmann::json hello, std::string_view secret,
                             std::chrono::steady_clock::time_point deadline);

// The renderer's side once the client's Hello was read and its "role" and "nonce" found texts:
// sends the renderer's nonce and proof, then reads the client's proof. True when it holds; the
// answer to the greeting is the caller's to send.
bool challengeClient(Socket& socket, SocketSource& source, const nlohmann::json& hello, std::string_view secret,
                     Timeout sendTimeout);

} // namespace q7wire
