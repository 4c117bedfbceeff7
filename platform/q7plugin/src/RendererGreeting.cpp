#include "RendererGreeting.h"

#include "RendererLink.h"
#include "q7wire/Frames.h"
#include "q7wire/SocketSource.h"
#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <algorithm>

namespace q7plugin {

GreetingAnswer greetRenderer(q7wire::Socket& socket, const std::string& role, const std::string& client,
                             const std::string& token, const std::string& secret,
                             std::chrono::steady_clock::time_point deadline)
{
    const auto sendWithin = std::max(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
        std::chrono::milliseconds(0));
    q7wire::sendJsonFrame(socket, q7wire::FrameType::Hello,
                          {{"role", role}, {"client", client}, {"token", token}, {"secret", secret},
                           {"protocol", q7wire::kProtocolVersion}},
                          sendWithin);
    q7wire::SocketSource source(socket, deadline, 4096);
    const auto header = q7wire::readFrameHeader(source);
    if (header.type != q7wire::FrameType::HelloReply)
        throw q7wire::WireError("the renderer did not answer the greeting");
    GreetingAnswer answer;
    answer.reply = q7wire::readJsonPayload(source, header, q7wire::kMaxGreetingPayload);
    const auto code = replyCode(answer.reply);
    if (!code)
        throw q7wire::WireError("the renderer's answer to the greeting has no result code");
    if (*code == -1) {
        const auto reason = answer.reply.find("error");
        throw q7wire::WireError("the renderer refused the greeting: " +
                                (reason != answer.reply.end() && reason->is_string() ? reason->get<std::string>()
                                                                                      : std::string("no reason given")));
    }
    answer.code = *code;
    return answer;
}

} // namespace q7plugin
