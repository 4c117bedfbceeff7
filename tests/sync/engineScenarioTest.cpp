// Continuous sync as a user meets it: rhinohost with a saved document, the plug-in and a real
// renderer; the model is sent at start, edits follow at idle turns, pausing holds them back,
// a render-material edit sends the material again, and closing the document reports what the
// session sent.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "RendererProcess.h"
#include "SceneWriter.h"
#include "SyncScenario.h"
#include "q7wire/WideText.h"
#include "rhinoSdk.h"

namespace {

using nlohmann::json;

// "Brick" (a render material with a diffuse texture) on the layer "Walls" with the mesh "wall";
// the meshes "box" (of the render material "Paint") and "crate" on "Props". Millimetres.
void writeModel(const std::filesystem::path& file)
{
    std::ofstream(file.parent_path() / "brick.png") << "png";
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    TextureSetup brick;
    brick.file = q7wire::wideFromUtf8((file.parent_path() / "brick.png").string());
    build.units(ON_UnitSystem(ON::LengthUnitSystem::Millimeters))
        .renderMaterial(L"Brick", RenderMaterialKind::basic, ON_Color(180, 80, 60))
        .texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, brick)
        .renderMaterial(L"Paint", RenderMaterialKind::basic, ON_Color(100, 100, 100))
        .layer(L"Walls")
        .layerMaterial(L"Brick")
        .mesh(L"wall")
        .on(L"Walls")
        .layer(L"Props")
        .mesh(L"box")
        .on(L"Props")
        .withMaterial(L"Paint")
        .mesh(L"crate", triangle())
        .on(L"Props")
        .done();
    writeSceneFile(doc, file);
}

// The renderer's scene of the test's document.
json documentScene(uint16_t port, const std::filesystem::path& document)
{
    const auto reply = q7test::requestOnPort(port, {{"request", "dump"}});
    if (!reply)
        return nullptr;
    for (const auto& entry : (*reply)["dump"]["documents"])
        if (entry["document"] == document.string())
            return entry;
    return nullptr;
}

size_t meshesInNodes(const json& scene)
{
    size_t n = 0;
    for (const auto& node : scene["nodes"])
        n += node.contains("meshes") ? node["meshes"].size() : 0;
    return n;
}

class EngineScenario : public SyncScenario {
protected:
    EngineScenario() { writeModel(document()); }
};

TEST_F(EngineScenario, TheRendererFollowsEditsPausesAndAMaterialEdit)
{
    const auto r = run({.commands = "Q7TidelinkStart; Move box 0 0 10; Wait 50; Q7TidelinkTidelinkOff; "
                                    "Delete crate; Wait 50; Q7TidelinkTidelinkOn; Wait 50; "
                                    "EditRenderMaterial Paint color 200 10 10; Wait 50; Q7TidelinkSendModel; "
                                    "Q7TidelinkStop"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;

    // The whole model (Walls and Props), then Props for the move, for the deletion held back until
    // idle sending came back, and for the material edit; Send Model finds nothing left to build.
    const auto calls = r.calls();
    EXPECT_EQ(count(calls, "Q7SendRaw"), 5u);
    std::vector<std::string> sentNodes;
    for (const auto& entry : r.journal)
        if (entry["function"] == "MaxBeginNode")
            sentNodes.push_back(entry["args"]["nodeId"]);
    ASSERT_EQ(sentNodes.size(), 5u);
    // The whole model's nodes go in name order, whichever that puts first.
    EXPECT_NE(sentNodes[0], sentNodes[1]);
    EXPECT_TRUE(sentNodes[2] == sentNodes[0] || sentNodes[2] == sentNodes[1]);
    EXPECT_EQ(sentNodes[3], sentNodes[2]);
    EXPECT_EQ(sentNodes[4], sentNodes[2]);

    // The edited material goes again, forced, before the node of its object.
    std::vector<std::string> order;
    for (const auto& entry : r.journal)
        if (entry["function"] == "Q7ResetMaterial" || entry["function"] == "MaxBeginNode")
            order.push_back(entry["function"]);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "Q7ResetMaterial");
    EXPECT_EQ(order.back(), "MaxBeginNode");

    const json scene = documentScene(port(), document());
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(meshesInNodes(scene), 2u) << "the wall and the box; the crate went";
    bool red = false;
    for (const auto& material : scene["materials"])
        for (const auto& property : material["properties"])
            red = red || (property["name"] == "Diffuse (Color)" && property["value"] == "#C80A0A");
    EXPECT_TRUE(red) << scene["materials"].dump();
}

TEST_F(EngineScenario, ClosingTheDocumentReportsWhatTheSessionSent)
{
    const auto r = run({.commands = "Q7TidelinkStart; Close"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    const auto statistics = std::find_if(r.events.begin(), r.events.end(),
                                         [](const RavelinEvent& e) { return e.event == "S_statistics"; });
    ASSERT_NE(statistics, r.events.end());
    const Params p = ownParams(*statistics);
    EXPECT_EQ(p.at("mesh_number"), "3");
    EXPECT_EQ(p.at("instance_number"), "0");
    EXPECT_EQ(p.at("map_format"), "[png]");
}

// The renderer outlives a session: the next one shows the document as it is then, not beside
// what the first one sent (the wall, deleted between the two). The named views the user sent stay
// until sent again.
TEST_F(EngineScenario, ARestartShowsTheDocumentAsItIsNow)
{
    const auto r = run({.commands = "Q7TidelinkStart; Q7TidelinkSendScenes; Q7TidelinkStop; Delete wall; "
                                    "Q7TidelinkStart; Wait 100; Q7TidelinkStop"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success.", "Success", "Success", "Success.", "Success"}))
        << r.process.out;

    const json scene = documentScene(port(), document());
    ASSERT_TRUE(scene.is_object());
    ASSERT_EQ(scene["nodes"].size(), 1u) << "only the props' layer: " << scene["nodes"].size();
    EXPECT_EQ(meshesInNodes(scene), 2u) << "the box and the crate";
    EXPECT_EQ(scene["scenes"]["list"], json::array()) << "the document has no named views";
    EXPECT_EQ(scene["metadata"]["dccPluginInfo"], "Rhino-1.1.3.0016-usa");
}

// The positions of every node's meshes, by node.
std::map<std::string, std::vector<float>> positionsByNode(const json& scene)
{
    std::map<std::string, std::vector<float>> out;
    for (const auto& node : scene["nodes"])
        for (const auto& mesh : node.value("meshes", json::array()))
            for (const auto& value : mesh["positions"])
                out[node["id"]].push_back(value.get<float>());
    return out;
}

// The model's units change mid-session: the next idle turn sends the whole model again at the new
// factor, in place (the wall, which did not change, too).
TEST_F(EngineScenario, AUnitChangeSendsTheWholeModelAgainAtTheNewFactor)
{
    const auto millimetres = run({.commands = "Q7TidelinkStart; Move box 0 0 10; Wait 100; Q7TidelinkStop"});
    ASSERT_EQ(millimetres.process.exitCode, 0) << millimetres.process.out << millimetres.process.err;
    const auto before = positionsByNode(documentScene(port(), document()));
    const auto r = run({.commands = "Q7TidelinkStart; SetUnits meters; Move box 0 0 10; Wait 100; Q7TidelinkStop"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    const auto after = positionsByNode(documentScene(port(), document()));

    ASSERT_EQ(after.size(), 2u) << "the same two nodes, built again";
    ASSERT_EQ(before.size(), 2u);
    for (const auto& [node, values] : before) {
        SCOPED_TRACE(node);
        ASSERT_TRUE(after.contains(node));
        ASSERT_EQ(after.at(node).size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(after.at(node)[i], values[i] * 1000) << i;
    }
}

// A renderer that loses the model's association answers 9 at the next idle turn: the session
// stops from a timer, then the user reads the code's message. Nothing is sent.
TEST_F(EngineScenario, ALostAssociationStopsTheSessionThenSaysSo)
{
    const auto r = run({.commands = "Q7TidelinkStart",
                        .answers = {{{"answer", "IDOK"}}, {{"answer", "IDOK"}}},
                        .pauseAt = "Q7 Tidelink: Success.",
                        .atPause =
                            [this] {
                                const auto reply = q7test::requestOnPort(
                                    port(), {{"request", "set"}, {"values", {{"unlink", true}}}});
                                ASSERT_TRUE(reply.has_value());
                            },
                        .thenCommands = "Move box 0 0 10; Wait 50; Q7TidelinkSendModel"});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    const auto calls = r.calls();
    EXPECT_EQ(count(calls, "Q7SendRaw"), 1u) << "only the start's batch";
    EXPECT_EQ(count(calls, "DestroySession"), 1u);
    ASSERT_FALSE(r.questions.empty());
    // The message after the stop, then Send Model finds no session.
    EXPECT_EQ(r.questions.front()["kind"], buildversion::kResultBoxKind);
    EXPECT_EQ(r.questions.front()["text"], "Q7The model association with the V7 Ireduz has been broken");
    EXPECT_EQ(r.printed().back(), "Not connected!");
    std::vector<std::string> names;
    for (const auto& e : r.events)
        names.push_back(e.event + (e.params.contains("operation") ? "/" + e.params.at("operation") : ""));
    EXPECT_EQ(std::count(names.begin(), names.end(), "S_start/stop"), 2) << "the timer's stop and the close's";
}

// The renderer ends while the plug-in waits for it to take a batch: the session stops and the
// user reads the network error's message at once, so the next start links again (Q7Plugin
// starts a new renderer) instead of answering "Connected!".
TEST_F(EngineScenario, ARendererLostWhileABatchWaitsStopsTheSessionAndSaysSo)
{
    std::thread ender;
    const auto r = run({.commands = "Q7TidelinkStart",
                        .answers = {{{"answer", "IDOK"}}, {{"answer", "IDOK"}}},
                        .pauseAt = "Q7 Tidelink: Success.",
                        .atPause =
                            [this, &ender] {
                                // After the next batch the renderer stays busy, so the plug-in waits.
                                ASSERT_TRUE(q7test::requestOnPort(port(), {{"request", "set"}, {"values", {{"busyMs", 5000}}}})
                                                .has_value());
                                ender = std::thread([this] {
                                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                                    while (std::chrono::steady_clock::now() < deadline) {
                                        const auto reply = q7test::requestOnPort(port(), {{"request", "summary"}});
                                        if (!reply)
                                            continue;
                                        for (const auto& scene : (*reply)["scenes"])
                                            if (scene["document"] == document().string() && scene["batches"] >= 2) {
                                                q7test::requestOnPort(port(), {{"request", "shutdown"}});
                                                return;
                                            }
                                    }
                                });
                            },
                        .thenCommands = "Move box 0 0 10; Wait 6000; Q7TidelinkStart; Q7TidelinkStop"});
    if (ender.joinable())
        ender.join();
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    EXPECT_EQ(r.printed(), (std::vector<std::string>{"Success.", "Success.", "Success"})) << r.process.out;
    ASSERT_FALSE(r.questions.empty());
    EXPECT_EQ(r.questions.front()["kind"], buildversion::kResultBoxKind);
    EXPECT_EQ(r.questions.front()["text"], "Network error, please check the status of network connection");
    EXPECT_EQ(count(r.calls(), "DestroySession"), 2u);
}

} // namespace
