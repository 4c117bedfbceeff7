/*
 * Fills in the session's document and id and sends through the library's single link. A missing
 * reply becomes result 8 and a nonzero code is logged as a warning.
 */
#include "RendererRequests.h"

#include "Library.h"
#include "Log.h"

namespace q7plugin {

std::optional<nlohmann::json> askForSession(Session& session, nlohmann::json request)
{
    Library& library = Library::instance();
    // These overwrite any document or session the caller already put in the request.
    request["document"] = library.documentOf(session);
    request["session"] = session.id();
    return library.link().request(std::move(request));
}

int sendForSession(Session& session, nlohmann::json request)
{
    if (session.exportMode())
        return 0;
    const std::string what = request.value("request", std::string());
    const auto reply = askForSession(session, std::move(request));
    if (!reply) {
        logError("session {}: \"{}\" did not reach the renderer (no link)", session.id(), what);
        return 8;
    }
    // The link only returns replies with a valid code, so the default 0 is never used.
    const int code = reply->value("code", 0);
    if (code != 0)
        logWarning("session {}: the renderer answered \"{}\" with result {}: {}", session.id(), what, code,
                   reply->value("error", std::string()));
    return code;
}

int sendSettings(Session& session)
{
    return sendForSession(session, {{"request", "settings"}, {"settings", session.settings()}});
}

} // namespace q7plugin
