/*
 * Runs the mutual greeting over the secret shared by one user's processes. The client sends a
 * Hello with a fresh nonce. The renderer answers with its own nonce and an HMAC proof over both,
 * the client checks that proof and replies with its own, and the renderer checks that. Both sides
 * put the renderer's port into the proved message, and every greeting frame is read under the 64
 * KiB greeting limit.
 */
#include "q7wire/Greeting.h"

#include "q7wire/Frames.h"
#include "q7wire/UserSecret.h"
#include "q7wire/WireError.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace q7wire {

namespace {

std::string hexOf(const unsigned char* bytes, size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

Timeout left(std::chrono::steady_clock::time_point deadline)
{
    // Rounds up, so a deadline 0.4 ms away gives 1 ms. A passed deadline gives 0 rather than no
    // value, which would mean waiting without end.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(ms, std::chrono::milliseconds(0));
}

std::string textMember(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        throw WireError(fmt::format("bad value: the greeting's \"{}\" is not a text", name));
    return found->get<std::string>();
}

nlohmann::json readGreetingFrame(SocketSource& source, FrameType expected, const char* what)
{
    const FrameHeader header = readFrameHeader(source);
    if (header.type != expected)
        throw WireError(fmt::format("expected {}, got frame type {}", what, static_cast<int>(header.type)));
    return readJsonPayload(source, header, kMaxGreetingPayload);
}

} // namespace

std::string makeNonce()
{
    std::array<unsigned char, 32> bytes{};
    // The 32 bytes become 64 lowercase hexadecimal digits, the form isNonce accepts; isNonce also
    // takes upper case.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for the greeting's nonce");
    return hexOf(bytes.data(), bytes.size());
}

bool isNonce(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string greetingProof(std::string_view secret, std::string_view role, uint16_t port, std::string_view clientNonce,
                          std::string_view rendererNonce)
{
    // Newlines separate the fields: role r, port 5000 and nonces c and n give r, newline, 5000,
    // newline, c, newline, n. SHA-256 yields 32 bytes, so the proof is 64 hexadecimal digits.
    const std::string message = fmt::format("{}\n{}\n{}\n{}", role, port, clientNonce, rendererNonce);
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &length))
        throw std::runtime_error("cannot compute the greeting's proof");
    return hexOf(mac.data(), length);
}

nlohmann::json greetRenderer(Socket& socket, SocketSource& source, nlohmann::json hello, std::string_view secret,
                             std::chrono::steady_clock::time_point deadline)
{
    const std::string role = hello.value("role", std::string());
    const std::string nonce = makeNonce();
    hello["nonce"] = nonce;
    sendJsonFrame(socket, FrameType::Hello, hello, left(deadline));
    const nlohmann::json challenge = readGreetingFrame(source, FrameType::HelloReply, "the renderer's challenge");
    // A challenge whose code is -1 is handed back to the caller as it is, with no proof to check.
    if (const auto code = challenge.find("code"); code != challenge.end() && *code == -1)
        return challenge;
    const auto rendererNonce = challenge.find("nonce");
    const auto proof = challenge.find("proof");
    // The client's peer port is the renderer's local port, the one challengeClient puts in the
    // message, so both sides hash the same text.
    const uint16_t port = socket.peerPort();
    // A missing, non-text or malformed field, or a proof that differs, ends the greeting before
    // the client sends its own proof. sameSecret compares in time independent of where the texts
    // differ.
    if (rendererNonce == challenge.end() || !rendererNonce->is_string() || !isNonce(rendererNonce->get_ref<const std::string&>()) ||
        proof == challenge.end() || !proof->is_string() ||
        !sameSecret(proof->get_ref<const std::string&>(),
                    greetingProof(secret, kRendererProofRole, port, nonce, rendererNonce->get_ref<const std::string&>())))
        throw WireError("the renderer did not prove that it holds this user's secret");
    sendJsonFrame(socket, FrameType::Hello,
                  {{"proof", greetingProof(secret, role, port, nonce, rendererNonce->get_ref<const std::string&>())}},
                  left(deadline));
    // The renderer's answer to the client's proof is returned unexamined for the caller to act on.
    return readGreetingFrame(source, FrameType::HelloReply, "the renderer's answer to the greeting");
}

bool challengeClient(Socket& socket, SocketSource& source, const nlohmann::json& hello, std::string_view secret,
                     Timeout sendTimeout)
{
    const std::string role = textMember(hello, "role");
    const std::string clientNonce = textMember(hello, "nonce");
    // A malformed greeting throws here; a wrong proof later only yields false.
    if (!isNonce(clientNonce))
        throw WireError("bad value: the greeting's \"nonce\" is not 64 hexadecimal digits");
    const uint16_t port = socket.localPort();
    const std::string nonce = makeNonce();
    sendJsonFrame(socket, FrameType::HelloReply,
                  {{"nonce", nonce}, {"proof", greetingProof(secret, kRendererProofRole, port, clientNonce, nonce)}},
                  sendTimeout);
    const nlohmann::json answer = readGreetingFrame(source, FrameType::Hello, "the client's proof");
    // False when the client's proof does not match, as for a client holding another secret.
    return sameSecret(textMember(answer, "proof"), greetingProof(secret, role, port, clientNonce, nonce));
}

} // namespace q7wire
