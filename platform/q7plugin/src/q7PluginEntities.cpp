// Entity, camera, light and scene calls of Q7Plugin.h.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "RendererRequests.h"
#include "q7wire/WideText.h"

using namespace q7plugin;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Copies count floats into a JSON array. Callers check for a null pointer first.
ordered_json floats(const float* values, int count)
{
    return ordered_json(std::vector<float>(values, values + count));
}

// Shared by the typed setters. The stored value and the journal value are passed separately, so
// strings are stored through text() but journalled through journalText().
template <typename Value>
int setEntity(const char* function, SessionHandle s, int kind, const wchar_t* id, const wchar_t* key, Value value,
              json journalValue)
{
    return sessionCall(function, s,
                       [&] {
                           return json{{"kind", kind}, {"id", journalText(id)}, {"key", journalText(key)},
                                       {"value", journalValue}};
                       },
                       [&](Session& session) {
                           // The value becomes one JSON property, replacing any earlier value
                           // under the same key.
                           session.setEntityProperty(kind, text(id), text(key), ordered_json(value));
                           return 0;
                       });
}

} // namespace

Q7PLUGIN_API int Q7ResetEntityProperty(SessionHandle s, int kind, const wchar_t* id)
{
    return sessionCall("Q7ResetEntityProperty", s, [&] { return json{{"kind", kind}, {"id", journalText(id)}}; },
                       [&](Session& session) {
                           // The entity keeps its place but loses all properties.
                           session.resetEntity(kind, text(id));
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SetEntityStringProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                           const wchar_t* value)
{
    // The string is converted before the session call and stored as JSON text.
    return setEntity("Q7SetEntityStringProperty", s, kind, id, key, text(value), journalText(value));
}

Q7PLUGIN_API int Q7SetEntityIntProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key, int value)
{
    return setEntity("Q7SetEntityIntProperty", s, kind, id, key, value, value);
}

Q7PLUGIN_API int Q7SetEntityFloatProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                          float value)
{
    return setEntity("Q7SetEntityFloatProperty", s, kind, id, key, value, value);
}

Q7PLUGIN_API int Q7SetEntityFloatArrayProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                               const float* values, int count)
{
    return sessionCall("Q7SetEntityFloatArrayProperty", s,
                       [&] {
                           return json{{"kind", kind}, {"id", journalText(id)}, {"key", journalText(key)},
                                       {"values", journalFloats(values, count)}, {"count", count}};
                       },
                       [&](Session& session) {
                           // A count of zero with a null pointer is allowed and stores an empty
                           // array.
                           if (count < 0 || (count > 0 && !values)) {
                               logError("Q7SetEntityFloatArrayProperty \"{}\": {} values at a null pointer", text(key), count);
                               return kInvalidCall;
                           }
                           // The floats are copied, so the caller may reuse its array at return.
                           session.setEntityProperty(kind, text(id), text(key), floats(values, count));
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SendCamera(SessionHandle s)
{
    return sessionCall("Q7SendCamera", s, [] { return json::object(); },
                       [&](Session& session) {
                           // The camera's properties are those of entity kind 0 with an empty id.
                           // With none set, an empty object is sent.
                           return sendForSession(session, {{"request", "camera"},
                                                           {"camera", {{"kind", "entity"}, {"properties", session.entity(0, "")}}}});
                       });
}

Q7PLUGIN_API int SendCameraTransformFov(SessionHandle s, const float* camera9, float fov)
{
    return sessionCall("SendCameraTransformFov", s,
                       [&] { return json{{"camera", journalFloats(camera9, 9)}, {"fov", fov}}; },
                       [&](Session& session) {
                           // Checked inside the session call, so the call is still journalled
                           // first.
                           if (!camera9) {
                               logError("SendCameraTransformFov: no camera record");
                               return kInvalidCall;
                           }
                           // The legacy camera is sent as its 9 floats plus the field of view.
                           return sendForSession(session, {{"request", "camera"},
                                                           {"camera", {{"kind", "legacy"}, {"transform", floats(camera9, 9)}, {"fov", fov}}}});
                       });
}

Q7PLUGIN_API int Q7ClearLights(SessionHandle s)
{
    return sessionCall("Q7ClearLights", s, [] { return json::object(); },
                       [&](Session& session) {
                           // Only the id list is cleared. The lights' entity properties remain, so
                           // adding an id again brings its old properties back.
                           session.clearLights();
                           return 0;
                       });
}

Q7PLUGIN_API int Q7ClearPathElementNames(SessionHandle s)
{
    return sessionCall("Q7ClearPathElementNames", s, [] { return json::object(); },
                       [&](Session& session) {
                           // Replaces the map with an empty object.
                           session.clearPathElementNames();
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SendLights(SessionHandle s)
{
    return sessionCall("Q7SendLights", s, [] { return json::object(); },
                       [&](Session& session) {
                           // The lights and path names are taken as they stand now. The request
                           // tag is added to the same object.
                           json request = session.lightsPayload();
                           request["request"] = "lights";
                           return sendForSession(session, std::move(request));
                       });
}

Q7PLUGIN_API int Q7SetPathElementName(SessionHandle s, const wchar_t* key, const wchar_t* name)
{
    return sessionCall("Q7SetPathElementName", s, [&] { return json{{"key", journalText(key)}, {"name", journalText(name)}}; },
                       [&](Session& session) {
                           // A second name under the same key replaces the first.
                           session.setPathElementName(text(key), text(name));
                           return 0;
                       });
}

Q7PLUGIN_API int Q7AddLight(SessionHandle s, const wchar_t* id)
{
    return sessionCall("Q7AddLight", s, [&] { return json{{"id", journalText(id)}}; },
                       [&](Session& session) {
                           // Duplicates are not filtered, so an id added twice is sent twice.
                           session.addLight(text(id));
                           return 0;
                       });
}

Q7PLUGIN_API int SendLightsDataXml(SessionHandle s, const wchar_t* documentPath, const wchar_t* xml)
{
    return sessionCall("SendLightsDataXml", s,
                       [&] { return json{{"documentPath", journalText(documentPath)}, {"xml", journalText(xml)}}; },
                       [&](Session& session) {
                           // The XML and path are passed through as text, without being parsed
                           // here.
                           return sendForSession(session, {{"request", "lightsXml"}, {"path", text(documentPath)}, {"xml", text(xml)}});
                       });
}

Q7PLUGIN_API int AddScene(SessionHandle s, const wchar_t* id, const wchar_t* name, const float* camera9, float fov)
{
    return sessionCall("AddScene", s,
                       [&] {
                           return json{{"id", journalText(id)}, {"name", journalText(name)},
                                       {"camera", journalFloats(camera9, 9)}, {"fov", fov}};
                       },
                       [&](Session& session) {
                           if (!camera9) {
                               // A scene without a camera is not stored.
                               logError("AddScene \"{}\": no camera record; the scene is skipped", text(name));
                               return kInvalidCall;
                           }
                           // The scene waits in the session until SendScenes ships it.
                           session.addScene({{"id", text(id)}, {"name", text(name)}, {"camera", floats(camera9, 9)}, {"fov", fov}});
                           return 0;
                       });
}

Q7PLUGIN_API int SendScenes(SessionHandle s, const wchar_t* documentPath)
{
    return sessionCall("SendScenes", s, [&] { return json{{"documentPath", journalText(documentPath)}}; },
                       [&](Session& session) {
                           // takeScenes empties the list before the send, so scenes are not kept
                           // if the send fails.
                           return sendForSession(session, {{"request", "scenes"}, {"path", text(documentPath)},
                                                           {"scenes", session.takeScenes()}});
                       });
}
