#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sync/connectRenderer.h"

namespace {

// The metadata text as Q7Plugin gives it: the project's metadata as JSON text inside JSON.
std::string wrapped(const nlohmann::json& inner) { return nlohmann::json{{"metadata", inner.dump()}}.dump(); }

TEST(LegacyTexture, ProjectsOfOldOrUnknownPlugInsCountAsLegacy)
{
    const struct {
        std::string text;
        bool legacy;
    } cases[] = {
        {wrapped({{"dccPluginInfo", "Rhino-0.10.1.0001"}}), true},
        {wrapped({{"dccPluginInfo", "Rhino-0.10.1.1"}}), true},
        {wrapped({{"dccPluginInfo", "Rhino-0.9.9.9-usa"}}), true},
        {wrapped({{"dccPluginInfo", "Rhino-0.10.1.0002"}}), false},
        {wrapped({{"dccPluginInfo", "Rhino-1.1.3.0016-usa"}}), false},
        {wrapped({{"dcc_version", "Rhino"}}), true},             // no plug-in named
        {wrapped({{"dccPluginInfo", ""}}), true},
        {wrapped({{"dccPluginInfo", "Max-2.0.0.0"}}), true},     // another host's plug-in
        {wrapped({{"dccPluginInfo", "Rhino-1.1"}}), true},       // no version to read
        {wrapped(nlohmann::json::array()), true},
        {wrapped({{"dccPluginInfo", 7}}), false},                // a member of another type
        {R"({"metadata": "not json"})", false},
        {R"({"metadata": 3})", false},
        {"{}", false},                                           // never synced
        {"", false},                                             // no link
        {"[1, 2]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archieveUsingLegacyTexAlgo(c.text), c.legacy) << c.text;
}

} // namespace
