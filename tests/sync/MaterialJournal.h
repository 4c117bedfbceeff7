// The material calls a session received, read back from Q7Plugin's call journal in a compact
// form: one JSON array per call, [kind, property, value], with kind "reset", "add", "type",
// "string", "int" or "float" (reset and add carry no property or value; type only a value).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "Q7PluginTesting.h"

namespace q7test {

inline nlohmann::json materialCalls(SessionHandle session, const std::string& key)
{
    const uint64_t number = q7plugin::testing::sessionNumber(session);
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& e : q7plugin::testing::journal()) {
        if (e.session != number || !e.args.contains("key") || e.args["key"] != key)
            continue;
        if (e.function == "Q7ResetMaterial")
            calls.push_back({"reset"});
        else if (e.function == "Q7AddMaterial")
            calls.push_back({"add"});
        else if (e.function == "Q7SetMaterialType")
            calls.push_back({"type", e.args["type"]});
        else if (e.function == "Q7SetMaterialStringProperty")
            calls.push_back({"string", e.args["name"], e.args["value"]});
        else if (e.function == "Q7SetMaterialIntProperty")
            calls.push_back({"int", e.args["name"], e.args["value"]});
        else if (e.function == "Q7SetMaterialFloatProperty")
            calls.push_back({"float", e.args["name"], e.args["value"]});
    }
    return calls;
}

// Every material call of the session, whatever its key.
inline size_t materialCallCount(SessionHandle session)
{
    const uint64_t number = q7plugin::testing::sessionNumber(session);
    size_t count = 0;
    for (const auto& e : q7plugin::testing::journal())
        if (e.session == number && e.function.rfind("Q7", 0) == 0 && e.function.find("Material") != std::string::npos)
            ++count;
    return count;
}

} // namespace q7test
