// Lights, named views and camera sync as a user meets them: rhinohost with a saved document and a
// real renderer, the host's Wait letting the throttle and its timer play out.
#include <algorithm>
#include <fstream>

#include "RendererProcess.h"
#include "SyncScenario.h"

namespace {

using nlohmann::json;

// In metres, where the camera's factor is 100 by any rule.
const char* const kScene = R"({"rhinohostScene": 1, "units": "meters",
  "layers": [{"name": "Default"}, {"name": "Keys"}],
  "lights": [{"name": "key", "layer": 1, "style": "point", "location": [1, 2, 3]},
             {"name": "tube", "layer": 1, "style": "linear", "location": [0, 0, 0], "length": [12.34, 0, 0]},
             {"name": "sun", "layer": 0, "style": "directional"}],
  "views": [{"name": "Perspective", "viewport": {"projection": "perspective", "location": [0, 0, 100],
             "direction": [0, 0, -1], "up": [0, 1, 0]}}],
  "activeView": 0,
  "namedViews": [{"name": "Plan", "viewport": {"projection": "parallel"}},
                 {"name": "Plan", "viewport": {"projection": "perspective"}}]})";

// The height (camera z in centimetres) of every camera the renderer was sent, in order.
std::vector<double> cameraHeights(const HostRun& r)
{
    std::vector<double> heights;
    for (const auto& entry : r.journal) {
        if (entry["function"] == "Q7SetEntityFloatArrayProperty" && entry["args"]["key"] == "transform" &&
            entry["args"]["kind"] == 0)
            heights.push_back(entry["args"]["values"][2]);
        if (entry["function"] == "SendCameraTransformFov")
            heights.push_back(entry["args"]["camera"][2]);
    }
    return heights;
}

class ViewSyncScenario : public SyncScenario {
protected:
    ViewSyncScenario() { std::ofstream(document(), std::ios::trunc) << kScene; }
};

#if Q7_RHINO_VERSION >= 7
TEST_F(ViewSyncScenario, TheRendererFollowsTheViewWhileViewSyncIsOnAndGetsLightsAndScenes)
{
    const auto r = run({.commands = "Q7TidelinkStart; SetCamera Perspective 0 0 50 0 0 0; Wait 40; "
                                    "SetCamera Perspective 0 0 60 0 0 0; SetCamera Perspective 0 0 70 0 0 0; Wait 40; "
                                    "Q7TidelinkViewSyncOff; SetCamera Perspective 0 0 80 0 0 0; Wait 40; "
                                    "Q7TidelinkViewSyncOn; SetCamera Perspective 0 0 90 0 0 0; Wait 40; "
                                    "Q7TidelinkSendLights; Q7TidelinkSendScenes; Q7TidelinkStop; "
                                    "Q7TidelinkStart; Close"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;

    // Each start sends the view as it is; 60 may fall inside the window of 50, 70 is the last of
    // its burst and arrives all the same; nothing moves while view sync is off.
    std::vector<double> heights = cameraHeights(r);
    std::erase(heights, 6000.0);
    EXPECT_EQ(heights, (std::vector<double>{10000, 5000, 7000, 9000, 9000}));
#else
// Rhino 6 watches the view from a poller: each wait is long enough for several of its looks.
TEST_F(ViewSyncScenario, TheRendererFollowsTheViewWhileViewSyncIsOnAndGetsLightsAndScenes)
{
    const auto r = run({.commands = "Q7TidelinkStart; SetCamera Perspective 0 0 50 0 0 0; Wait 200; "
                                    "SetCamera Perspective 0 0 60 0 0 0; SetCamera Perspective 0 0 70 0 0 0; Wait 200; "
                                    "Q7TidelinkViewSyncOff; SetCamera Perspective 0 0 80 0 0 0; Wait 200; "
                                    "Q7TidelinkViewSyncOn; Wait 200; SetCamera Perspective 0 0 90 0 0 0; Wait 200; "
                                    "Q7TidelinkSendLights; Q7TidelinkSendScenes; Q7TidelinkStop; "
                                    "Q7TidelinkStart; Close"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;

    // A view is sent once per change as the poller sees it, and once more by each start (the
    // start's own send and the poller's first look may both go); 60 may be seen between the two
    // moves; nothing moves while view sync is off, and switching it on sends the view as it is.
    std::vector<double> heights = cameraHeights(r);
    std::erase(heights, 6000.0);
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{10000, 5000, 7000, 8000, 9000}));
#endif

    const auto calls = r.calls();
    EXPECT_EQ(count(calls, "Q7AddLight"), 2u) << "the directional light is not sent";
    EXPECT_EQ(count(calls, "Q7SendLights"), 1u);
    EXPECT_EQ(count(calls, "AddScene"), 2u);
    EXPECT_EQ(count(calls, "SendScenes"), 1u);

    std::vector<std::pair<std::string, Params>> events;
    for (const auto& e : r.events) {
        if (e.event == "S_sync_light" || e.event == "S_sync_camera" || e.event == "S_sync_view")
            events.emplace_back(e.event, ownParams(e));
        // The light statistics outlive the session that sent the lights.
        if (e.event == "S_statistics")
            events.emplace_back(e.event, Params{{"light_number", e.params.at("light_number")},
                                                {"dcclight_type", e.params.at("dcclight_type")}});
    }
    EXPECT_EQ(events, (std::vector<std::pair<std::string, Params>>{
                          {"S_sync_view", {{"operation", "unsync"}}},
                          {"S_sync_view", {{"operation", "sync"}}},
                          {"S_sync_light", {{"value_number", "2"}}},
                          {"S_sync_camera", {{"value_number", "2"}}},
                          {"S_statistics", {{"light_number", "2"}, {"dcclight_type", "[Point,Linear]"}}}}));
}

TEST_F(ViewSyncScenario, ARendererSwitchedToAnOlderVersionGetsTheXmlLightsAndTheLegacyCamera)
{
    const auto r = run({.commands = "Q7TidelinkStart",
                        .pauseAt = "Q7 Tidelink: Success.",
                        .atPause =
                            [this] {
                                const auto reply = q7test::requestOnPort(
                                    port(), {{"request", "set"}, {"values", {{"version", "2.6.9.10"}}}});
                                ASSERT_TRUE(reply.has_value());
                                EXPECT_EQ((*reply)["code"], 0);
                            },
                        .thenCommands = "SetCamera Perspective 0 0 50 0 0 0; Wait 40; Q7TidelinkSendLights; Q7TidelinkStop"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out;
    const auto calls = r.calls();
    EXPECT_EQ(count(calls, "SendLightsDataXml"), 1u);
    EXPECT_EQ(count(calls, "Q7SendLights"), 0u);
#if Q7_RHINO_VERSION >= 7
    EXPECT_EQ(count(calls, "SendCameraTransformFov"), 1u);
    EXPECT_EQ(cameraHeights(r), (std::vector<double>{10000, 5000})) << "the start's camera went the entity way";
#else
    // The poller's first look may see the start's view before or after the switch.
    std::vector<double> heights = cameraHeights(r);
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{10000, 5000}));
    EXPECT_GE(count(calls, "Q7SendCamera"), 1u) << "the start's camera went the entity way";
    EXPECT_GE(count(calls, "SendCameraTransformFov"), 1u);
#endif
}

// A model without units has no length for its lights: they go as metres.
TEST_F(ViewSyncScenario, LightsOfAModelWithoutUnitsGoAsMetres)
{
    const auto r = run({.commands = "SetUnits unset; Q7TidelinkStart; Q7TidelinkSendLights; Q7TidelinkStop"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    std::vector<json> frames;
    for (const auto& entry : r.journal)
        if (entry["function"] == "Q7SetEntityFloatArrayProperty" && entry["args"]["key"] == "transform" &&
            entry["args"]["kind"] == 1)
            frames.push_back(entry["args"]["values"]);
    ASSERT_EQ(frames.size(), 2u) << r.process.out;
    EXPECT_EQ(frames[0], (json{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 200, 100, 300, 1})) << "the key light, axes swapped";

}

} // namespace
