/*
 * Runs the shared greeting and turns the renderer's result code into either an answer or an
 * exception.
 */
#include "RendererGreeting.h"

#include "RendererLink.h"
#include "q7wire/Greeting.h"
#include "q7wire/SocketSource.h"
#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

namespace q7plugin {

GreetingAnswer greetRenderer(q7wire::Socket& socket, const std::string& role, const std::string& client,
                             const std::string& token, const std::string& secret,
                             std::chrono::steady_clock::time_point deadline)
{
    q7wire::SocketSource source(socket, deadline, 4096);
    GreetingAnswer answer;
    answer.reply = q7wire::greetRenderer(
        socket, source, {{"role", role}, {"client", client}, {"token", token}, {"protocol", q7wire::kProtocolVersion}},
        secret, deadline);
    // replyCode already limits the code to -1..10, so a missing, non-integer or out-of-range code
    // ends here. For example, {"code": -1, "error": "busy"} throws with the text busy, while code
    // 4 is returned for the caller to judge.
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
