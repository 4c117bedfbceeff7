// Requests a session makes of the renderer over the link. Export sessions never reach the
// renderer: what they would send is kept and the call succeeds.
#pragma once

#include "Session.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace q7plugin {

// Sends `request` for the session's document. 0, or 8 when the renderer could not be reached,
// or the renderer's own result code.
int sendForSession(Session& session, nlohmann::json request);
// The same, returning the reply (no value when unreachable).
std::optional<nlohmann::json> askForSession(Session& session, nlohmann::json request);
int sendSettings(Session& session);

} // namespace q7plugin
