// Material calls of Q7Plugin.h. A material's calls change its state in the session; the state is
// shipped whole with the next Q7SendRaw, or written by Q7SaveMaterialToFile.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "q7wire/WideText.h"

using namespace q7plugin;
using nlohmann::json;

namespace {

// The stored value and the journaled value come in separately because they can differ. A string is
// stored as text(value) but journaled as journalText(value). The value is moved into a
// q7wire::PropertyValue under `name` in the material found by `key`. Once the session is found,
// the result is always 0.
template <typename Value>
int setProperty(const char* function, SessionHandle s, const wchar_t* key, const wchar_t* name, Value value,
                json journalValue)
{
    return sessionCall(function, s,
                       [&] { return json{{"key", journalText(key)}, {"name", journalText(name)}, {"value", journalValue}}; },
                       [&](Session& session) {
                           session.material(text(key)).set(text(name), q7wire::PropertyValue(std::move(value)));
                           return 0;
                       });
}

} // namespace

Q7PLUGIN_API int Q7ResetMaterial(SessionHandle s, const wchar_t* key)
{
    return sessionCall("Q7ResetMaterial", s, [&] { return json{{"key", journalText(key)}}; },
                       [&](Session& session) {
                           session.resetMaterial(text(key));
                           return 0;
                       });
}

Q7PLUGIN_API int Q7AddMaterial(SessionHandle s, const wchar_t* key)
{
    return sessionCall("Q7AddMaterial", s, [&] { return json{{"key", journalText(key)}}; },
                       [&](Session& session) {
                           // Only sets the material's added flag. Its type and properties are left
                           // as they were.
                           session.material(text(key)).added = true;
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SetMaterialType(SessionHandle s, const wchar_t* key, int type)
{
    return sessionCall("Q7SetMaterialType", s, [&] { return json{{"key", journalText(key)}, {"type", type}}; },
                       [&](Session& session) {
                           // The type is stored as given, with no range check.
                           session.material(text(key)).type = type;
                           return 0;
                       });
}

Q7PLUGIN_API int Q7SetMaterialStringProperty(SessionHandle s, const wchar_t* key, const wchar_t* name,
                                             const wchar_t* value)
{
    // The same wide text is converted twice: once to the stored string, once to its journal form.
    return setProperty("Q7SetMaterialStringProperty", s, key, name, text(value), journalText(value));
}

Q7PLUGIN_API int Q7SetMaterialIntProperty(SessionHandle s, const wchar_t* key, const wchar_t* name, int value)
{
    // int32_t{value} fixes the stored alternative as a 32-bit integer, so the property's kind does
    // not depend on the platform's int.
    return setProperty("Q7SetMaterialIntProperty", s, key, name, int32_t{value}, value);
}

Q7PLUGIN_API int Q7SetMaterialFloatProperty(SessionHandle s, const wchar_t* key, const wchar_t* name, float value)
{
    return setProperty("Q7SetMaterialFloatProperty", s, key, name, value, value);
}

Q7PLUGIN_API int Q7SetMaterialVersion(SessionHandle s, int version)
{
    return sessionCall("Q7SetMaterialVersion", s, [&] { return json{{"version", version}}; },
                       [&](Session& session) {
                           // The version belongs to the session as a whole, not to any one
                           // material.
                           session.setMaterialVersion(version);
                           return 0;
                       });
}
