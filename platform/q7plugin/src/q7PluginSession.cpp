// Session calls of Q7Plugin.h: life cycle, settings, metadata, processed-sync state, statistics.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "RendererRequests.h"
#include "WideBuffer.h"
#include "q7wire/WideText.h"

#include <chrono>

using namespace q7plugin;
using nlohmann::json;

namespace {

// How long the renderer may hold one Q7ProcessedSyncConnect for progress before it answers 10,
// so a caller that polls without pause does not spin.
constexpr std::chrono::milliseconds kProgressWait{2};

// Export sessions always report 0. A failed session stream, or an unusable library stream, reports
// 8 without asking the renderer. Otherwise the renderer is asked about the last committed sequence
// number. Its "code" is returned, and 8 is returned when there is no reply or no code.
int processedSyncState(Session& session)
{
    if (session.exportMode())
        return 0;
    if (session.streamFailed() || !Library::instance().stream().usable())
        return 8;
    // `seq` is the number of the session's last commit, so the answer concerns every batch sent so
    // far.
    const auto reply = askForSession(session, {{"request", "status"}, {"seq", session.committed()}, {"waitMs", kProgressWait.count()}});
    if (!reply)
        return 8;
    return reply->value("code", 8);
}

} // namespace

Q7PLUGIN_API SessionHandle CreateSession()
{
    Journal& journal = Journal::instance();
    const bool journaled = journal.active();
    const uint64_t order = journaled ? journal.begin() : 0;
    const SessionHandle handle = Library::instance().createSession();
    // Records the new handle's number both as the session and as the result, together with the
    // library's current sync mode.
    if (journaled)
        journal.record(order, "CreateSession", Library::number(handle), json::object(),
                       static_cast<int>(Library::number(handle)), Library::instance().syncMode());
    return handle;
}

Q7PLUGIN_API int DestroySession(SessionHandle s)
{
    return sessionCall("DestroySession", s, [] { return json::object(); },
                       [&](Session& session) {
                           if (session.nodeOpen())
                               logWarning("DestroySession: session {} still had an open node", session.id());
                           // Lost pieces are reported while the session still exists. After
                           // destroySession the `session` reference must not be used, so nothing
                           // follows but the return.
                           session.reportLostPieces();
                           Library::instance().destroySession(s);
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SendMetaData(SessionHandle s)
{
    return sessionCall("Q7SendMetaData", s, [] { return json::object(); },
                       [&](Session& session) {
                           // ordered_json keeps insertion order: dccPluginInfo comes first, then
                           // the entity's properties. A property with the same key overwrites it.
                           nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
                           if (const std::string info = Library::instance().dccPluginInfo(); !info.empty())
                               metadata["dccPluginInfo"] = info;
                           const nlohmann::ordered_json properties = session.entity(3, "");
                           for (const auto& [key, value] : properties.items())
                               metadata[key] = value;
                           // Whatever sendForSession returns is the call's result.
                           return sendForSession(session, {{"request", "metadata.set"}, {"metadata", metadata}});
                       });
}

Q7PLUGIN_API int SetGenMatInstances(SessionHandle s, bool generate)
{
    return sessionCall("SetGenMatInstances", s, [&] { return json{{"generate", generate}}; },
                       [&](Session& session) {
                           // The setting is stored in the session first, then the session's full
                           // settings are sent. The result is sendSettings's code.
                           session.setGenMatInstances(generate);
                           return sendSettings(session);
                       });
}

Q7PLUGIN_API int SetModelFilePath(SessionHandle s, const wchar_t* path)
{
    return sessionCall("SetModelFilePath", s, [&] { return json{{"path", journalText(path)}}; },
                       [&](Session& session) {
                           session.setModelFilePath(q7wire::utf8FromWide(path));
                           return sendSettings(session);
                       });
}

// The text is {"metadata": "<the document's metadata as JSON text>"}, or {} when the renderer has
// none for the document, or empty when it cannot be asked. The result counts the units needed
// with the terminator; when that exceeds the capacity the buffer receives the empty text.
Q7PLUGIN_API int Q7GetMetaData(SessionHandle s, wchar_t* buffer, int capacity)
{
    // Declared outside both lambdas, so the journal payload reads whatever the call body left in
    // it.
    std::string text;
    return sessionCall(
        "Q7GetMetaData", s, [&] { return json{{"capacity", capacity}, {"text", text}}; },
        [&](Session& session) {
            // With no reply the text stays empty, which is what the caller receives.
            if (const auto reply = askForSession(session, {{"request", "metadata.get"}})) {
                const auto found = reply->find("metadata");
                // The metadata object is nested as JSON text: {"a":1} yields
                // {"metadata":"{\"a\":1}"}. A missing or non-object member yields {}.
                if (found != reply->end() && found->is_object())
                    text = json{{"metadata", found->dump()}}.dump();
                else
                    text = "{}";
            }
            const std::wstring wide = q7wire::wideFromUtf8(text);
            // The count includes the terminator: "{}" needs 3. With a capacity of 2 the buffer
            // gets the empty text and 3 is returned, so the caller can retry with 3.
            const int needed = static_cast<int>(wide.size()) + 1;
            copyTruncated(needed <= capacity ? std::wstring_view(wide) : std::wstring_view(), buffer, capacity);
            return needed;
        });
}

Q7PLUGIN_API int Q7SetSceneSettings(SessionHandle s, float scale, int upAxis, int flags)
{
    return sessionCall("Q7SetSceneSettings", s,
                       [&] { return json{{"scale", scale}, {"upAxis", upAxis}, {"flags", flags}}; },
                       [&](Session& session) {
                           // The scene settings are stored in the session and sent along with its
                           // other settings.
                           session.setSceneSettings(scale, upAxis, flags);
                           return sendSettings(session);
                       });
}

Q7PLUGIN_API int Q7ProcessedSyncConnect(SessionHandle s)
{
    // processedSyncState serves directly as the body.
    return sessionCall("Q7ProcessedSyncConnect", s, [] { return json::object(); }, processedSyncState);
}

Q7PLUGIN_API int GetNodeStatics(SessionHandle s, unsigned int* instances, unsigned int* meshes)
{
    // Starts at zero so the journal has counts even if the body never runs. Null output pointers
    // are skipped.
    std::pair<unsigned, unsigned> counts{0, 0};
    return sessionCall("GetNodeStatics", s,
                       [&] { return json{{"instances", counts.first}, {"meshes", counts.second}}; },
                       [&](Session& session) {
                           counts = session.statistics();
                           if (instances)
                               *instances = counts.first;
                           if (meshes)
                               *meshes = counts.second;
                           return 0;
                       });
}
