// The export command through rhinohost, answered by a script.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <sys/mount.h>
#include <sched.h>

#include "RendererProcess.h"
#include "SyncScenario.h"
#include "ZipCheck.h"

namespace {

using nlohmann::json;

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json click(const std::string& control) { return {{"kind", "CDialog"}, {"answer", "IDOK"}, {"text", control}}; }

TEST_F(SyncScenario, AnExportStoppedInTheDialogLeavesNoLogLineAndNoEvent)
{
    const std::vector<std::vector<json>> scripts = {
        // The dialog's close box.
        {{{"kind", "CDialog"}, {"answer", "IDCANCEL"}}},
        // The file dialog cancelled, and a script that does not answer it.
        {click("Export All"), click("Export"), {{"kind", "wxFileDialog"}, {"answer", "IDCANCEL"}}},
        {click("Export All"), click("Export")},
    };
    std::ofstream(dir / "box.json")
        << R"({"objects": [{"kind": "mesh", "name": "box", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}]})";
    for (const auto& answers : scripts) {
        const auto r = run({.commands = "AddObjects " + (dir / "box.json").string() + "; Q7TidelinkExport",
                            .answers = answers});
        EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
        for (const auto& e : r.events)
            EXPECT_NE(e.event, "S_export");
        EXPECT_EQ(fileText(dir / "logs" / "rhino.log").find("ExportMode:"), std::string::npos) << answers.size();
        EXPECT_EQ(r.printed(), std::vector<std::string>{}) << answers.size();
    }
}

// The answers that run one export through the dialog: everything, the layout (level 0: the layer
// structure unchecked), the target, then the closing message.
std::vector<json> exportAnswers(int level, const std::filesystem::path& target)
{
    return {click("Export All"),
            click(level == 0 ? "Keep layer Structure" : std::to_string(level) + " layers"),
            click("Export"),
            {{"kind", "wxFileDialog"}, {"answer", 1}, {"text", target.string()}},
            {{"kind", "RhinoMessageBox"}, {"answer", "IDOK"}}};
}

// A package read back by the renderer's own reader and by Python's zipfile. A real model's mesh
// arrays run to millions of numbers: the dump gives their lengths.
json readBack(const std::filesystem::path& package)
{
    const ZipReport zip = readZip(package);
    EXPECT_TRUE(zip.readable) << package << ": " << zip.failure;
    EXPECT_EQ(zip.badCrc, "") << package;
    const ProcessResult dump = runProcess(binaryFolder() / "v7ireduz", {"--dump", package.string(), "--brief"}, {}, {},
                                          std::chrono::seconds(60));
    EXPECT_EQ(dump.exitCode, 0) << package << ": " << dump.err;
    if (dump.exitCode != 0)
        return json::object();
    const json read = json::parse(dump.out);
    for (const auto& model : read["models"])
        EXPECT_EQ(model["missing"], json::array()) << package << ": " << model["folder"];
    EXPECT_TRUE(read["icon"].is_object() && read["icon"]["png"] == true) << package << ": the preview";
    return read;
}

// What one export did with Q7Plugin: the journal from its switch to export mode up to the next
// export's, in call order.
struct ExportCalls {
    std::vector<int> modes;            // SetSyncMode arguments, in order
    std::set<uint64_t> created;        // sessions made
    std::set<uint64_t> destroyed;      // sessions ended
    size_t callsInSyncMode = 0;        // session calls made while sync mode was on
};

std::vector<ExportCalls> exportsOf(std::vector<json> journal)
{
    std::sort(journal.begin(), journal.end(), [](const json& a, const json& b) { return a["order"] < b["order"]; });
    std::vector<ExportCalls> exports;
    for (const json& call : journal) {
        const std::string function = call["function"];
        if (function == "SetSyncMode" && call["args"]["mode"] == 0)
            exports.emplace_back();
        if (exports.empty())
            continue;
        ExportCalls& e = exports.back();
        if (function == "SetSyncMode")
            e.modes.push_back(call["args"]["mode"]);
        else if (function == "CreateSession")
            e.created.insert(call["result"].get<uint64_t>());
        else if (function == "DestroySession")
            e.destroyed.insert(call["session"].get<uint64_t>());
        if (call["session"] != 0 && call["syncMode"] != 0 && function != "DestroySession")
            ++e.callsInSyncMode;
    }
    return exports;
}

// Every export of the run: sync mode off, then on again; one session per model of its package,
// each made in export mode and ended before the next export.
void expectOneSessionPerModel(const HostRun& r, const std::vector<size_t>& models)
{
    const std::vector<ExportCalls> exports = exportsOf(r.journal);
    ASSERT_EQ(exports.size(), models.size());
    for (size_t i = 0; i < exports.size(); ++i) {
        SCOPED_TRACE("export " + std::to_string(i));
        EXPECT_EQ(exports[i].modes, (std::vector<int>{0, 1}));
        EXPECT_EQ(exports[i].created.size(), models[i]);
        EXPECT_EQ(exports[i].destroyed, exports[i].created);
        EXPECT_EQ(exports[i].callsInSyncMode, 0u);
    }
}

size_t modelCount(const json& package)
{
    return package["groupInfo"].is_null() ? package["models"].size() : package["groupInfo"]["models"].size();
}

// "title<parent title" of every group and model of an index, sorted.
std::pair<std::vector<std::string>, std::vector<std::string>> indexTree(const json& index)
{
    std::map<std::string, std::string> titles;
    for (const auto& g : index["groups"])
        titles[g["id"]] = g["title"];
    std::vector<std::string> groups, models;
    for (const auto& g : index["groups"])
        groups.push_back(g["title"].get<std::string>() + "<" + (g["parent"] == "" ? "" : titles[g["parent"]]));
    for (const auto& m : index["models"])
        models.push_back(m["title"].get<std::string>() + "<" + titles[m["parent"]]);
    std::sort(models.begin(), models.end());
    return {groups, models};
}

// A square of 10 mm with texture coordinates, at the origin.
json square(const std::string& name, int layer)
{
    return {{"kind", "mesh"},
            {"name", name},
            {"layer", layer},
            {"mesh",
             {{"vertices", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}},
              {"faces", {{0, 1, 3, 2}}},
              {"textureCoordinates", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}}};
}

json xform(std::initializer_list<double> rowByRow)
{
    json rows = json::array();
    auto at = rowByRow.begin();
    for (int r = 0; r < 4; ++r) {
        json row = json::array();
        for (int c = 0; c < 4; ++c)
            row.push_back(*at++);
        rows.push_back(row);
    }
    return rows;
}

// Layers three deep, a Rhino group across layers, a block with shear-free, sheared and translated
// references, a locked, a hidden and an off-layer object, and a material with an image texture.
json standInScene(const std::filesystem::path& texture)
{
    const json identity = {1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0};
    const std::string brick = "6b1f0c52-3f0e-4a52-9b8e-1d6c2a0f0001";
    const json image = {{"kind", "image-texture"}, {"id", "6b1f0c52-3f0e-4a52-9b8e-1d6c2a0f0002"},
                        {"name", "bricks"}, {"file", texture.string()}, {"projectionMode", 0},
                        {"mappingChannel", 1}, {"localMapping", identity}, {"channels", json::array()},
                        {"children", json::array()}, {"fields", {{{"name", "use-alpha-channel"}, {"value", false}}}}};
    json textured = square("a", 0);
    textured["materialSource"] = "object";
    textured["material"] = 0;
    json locked = square("locked", 0), hidden = square("hidden", 0);
    locked["mode"] = "locked";
    hidden["mode"] = "hidden";
    json g1 = square("g1", 1), g2 = square("g2", 3);
    g1["groups"] = {0};
    g2["groups"] = {0};
    auto instance = [](const std::string& name, const json& x) {
        return json{{"kind", "instance"}, {"name", name}, {"layer", 3}, {"definition", 0}, {"xform", x}};
    };
    return {
        {"rhinohostScene", 1},
        {"units", "millimeters"},
        {"materials", {{{"name", "Brick"}, {"diffuse", {180, 80, 60}}, {"emission", {0, 0, 0}},
                        {"reflectivity", 0.0}, {"transparency", 0.0}}}},
        {"renderContent",
         {{"materials",
           {{{"kind", "basic-material"}, {"id", brick}, {"name", "Brick"}, {"diffuse", {180, 80, 60}},
             {"emission", {0, 0, 0}}, {"transparencyColor", {255, 255, 255}}, {"reflectivityColor", {0, 0, 0}},
             {"transparency", 0.0}, {"reflectivity", 0.0}, {"ior", 1.0}, {"glossiness", 1.0},
             {"fields", json::array()}, {"channels", {{{"usage", 1}, {"on", true}, {"amount", 100.0}}}},
             {"children", {{{"usage", 1}, {"content", image}}}}}}},
          {"tableMaterials",
           {{{"rdkMaterial", brick}, {"diffuseAlphaTransparency", false}, {"fresnelIndexOfRefraction", 1.0},
             {"reflectionColor", {0, 0, 0}}, {"reflectionGlossiness", 1.0}, {"transparentColor", {255, 255, 255}},
             {"textures", {{{"file", texture.string()}, {"type", "bitmap"}, {"on", true}, {"mappingChannel", 1},
                            {"uvw", identity}}}}}}},
          {"componentMaterials", json::array()},
          {"foundFiles", json::array()},
          {"searchFolders", json::array()}}},
        {"layers", {{{"name", "A"}}, {{"name", "A1"}, {"parent", 0}}, {{"name", "A11"}, {"parent", 1}},
                    {{"name", "B"}}, {{"name", "Off"}, {"visible", false}}}},
        {"groups", {{{"name", "G"}}}},
        {"blockDefinitions", {{{"name", "Chair"}, {"objects", {square("seat", 0)}}}}},
        {"objects",
         {textured, square("a1", 1), square("a11", 2), square("b", 3), g1, g2,
          instance("turned", xform({0, -1, 0, 100, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})),
          instance("sheared", xform({1, 0.5, 0, 0, 0, 1, 0, 200, 0, 0, 1, 0, 0, 0, 0, 1})),
          instance("moved", xform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 300, 0, 0, 0, 1})), locked, hidden,
          square("off", 4)}},
        {"views", {{{"name", "Perspective"},
                    {"viewport", {{"projection", "perspective"}, {"location", {300, -300, 200}},
                                  {"target", {0, 0, 0}}, {"up", {0, 0, 1}}, {"direction", {-300, 300, -200}}}}}}},
        {"activeView", 0}};
}

std::vector<float> transformPart(const json& model, const char* part)
{
    std::vector<float> values;
    for (const auto& [key, value] : model["transform"][part].items())
        values.push_back(value.get<float>());
    return values;
}

TEST_F(SyncScenario, TheFourLayoutsOfTheStandInSceneThroughTheHost)
{
    const auto texture = dir / "bricks.jpg";
    std::filesystem::copy_file("/usr/share/assimp/models/OBJ/wal67ar_small.jpg", texture);
    std::ofstream(document()) << standInScene(texture).dump();
    const auto out = dir / std::filesystem::path(u8"导出");
    std::filesystem::create_directories(out);

    std::vector<json> answers;
    std::string commands;
    for (int level = 0; level < 4; ++level) {
        const auto more = exportAnswers(level, out / ("level" + std::to_string(level) + ".q7a"));
        answers.insert(answers.end(), more.begin(), more.end());
        commands += "Q7TidelinkExport; ";
    }
    const HostRun r = run({.commands = commands, .answers = answers});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;

    // Export All walks the document afresh: the locked object and the object on the layer that is
    // off are taken, the hidden one is not.
    const std::vector<std::string> ownModels = {"G<A",      "a11<A",   "a1<A",    "a<A",       "b<B",
                                                "locked<A", "moved<B", "off<Off", "sheared<B", "turned<B"};
    const std::vector<std::string> nestedModels = {"G<A1",     "a11<A1",  "a1<A1",   "a<A",       "b<B",
                                                   "locked<A", "moved<B", "off<Off", "sheared<B", "turned<B"};
    struct Layout {
        std::vector<std::string> groups, models;
    };
    const Layout layouts[] = {
        {{}, {}},
        {{"Default Group<"}, {"A<Default Group", "B<Default Group", "Off<Default Group"}},
        {{"Default Group<", "A<Default Group", "B<Default Group", "Off<Default Group"}, ownModels},
        {{"Default Group<", "A<Default Group", "A1<A", "B<Default Group", "Off<Default Group"}, nestedModels},
    };
    std::vector<size_t> models;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const json package = readBack(out / ("level" + std::to_string(level) + ".q7a"));
        ASSERT_TRUE(package.contains("models"));
        models.push_back(modelCount(package));
        // The textured material brought its image into the model of "a".
        bool textureCopied = false;
        for (const auto& model : package["models"])
            for (const auto& t : model["textures"])
                textureCopied = textureCopied || t["name"] == "bricks.jpg";
        EXPECT_TRUE(textureCopied);
        if (level == 0) {
            EXPECT_TRUE(package["groupInfo"].is_null());
            ASSERT_EQ(package["models"].size(), 1u);
            EXPECT_EQ(package["models"][0]["folder"], "");
            continue;
        }
        const auto [groups, titles] = indexTree(package["groupInfo"]);
        EXPECT_EQ(groups, layouts[level].groups);
        EXPECT_EQ(titles, layouts[level].models);
        if (level == 1)
            continue;
        // Block references are placed by their own transform in centimetres, X and Y exchanged;
        // everything else is aligned to the world from its box in model units.
        const std::map<std::string, std::pair<std::vector<float>, std::vector<float>>> placed = {
            {"turned", {{0.5f, 9.5f, 0}, {std::sqrt(0.5f), 0, 0, -std::sqrt(0.5f)}}},
            {"sheared", {{20.5f, 0.75f, 0}, {1, 0, 0, 0}}},
            {"moved", {{0.5f, 0.5f, 30}, {1, 0, 0, 0}}},
        };
        for (const auto& m : package["groupInfo"]["models"]) {
            const std::string title = m["title"];
            const auto found = placed.find(title);
            EXPECT_EQ(m["autoAlignToWorld"], found == placed.end()) << title;
            const auto [translation, rotation] =
                found == placed.end() ? std::pair<std::vector<float>, std::vector<float>>{{0, 5, 0}, {-1, 0, 0, 0}}
                                      : found->second;
            const std::vector<float> t = transformPart(m, "translation"), q = transformPart(m, "rotation");
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(t[i], translation[i], 1e-5) << title << " translation " << i;
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(q[i], rotation[i], 1e-5) << title << " rotation " << i;
            EXPECT_EQ(transformPart(m, "scale3D"), (std::vector<float>{1, 1, 1})) << title;
        }
    }
    std::set<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(out))
        beside.insert(e.path().filename().string());
    EXPECT_EQ(beside, (std::set<std::string>{"level0.q7a", "level1.q7a", "level2.q7a", "level3.q7a"}));
    expectOneSessionPerModel(r, models);

    size_t succeeded = 0;
    std::vector<std::string> groupEvents;
    for (const auto& q : r.questions)
        succeeded += q["text"] == "Export succeed!" && q["flags"] == 0;
    for (const auto& e : r.events)
        if (e.event == "S_export") {
            const Params own = ownParams(e);
            EXPECT_EQ(own.at("if_select"), "false");
            groupEvents.push_back(own.at("group"));
        }
    EXPECT_EQ(succeeded, 4u);
    EXPECT_EQ(groupEvents, (std::vector<std::string>{"0", "1", "2", "3"}));
}

class RealModelExport : public SyncScenario {
protected:
    // Imports the model and exports it in the four layouts; every package must read back, with
    // one session per model.
    void exportInTheFourLayouts(const std::filesystem::path& file,
                                const std::function<void(int level, const json& package)>& check)
    {
        const auto out = dir / file.stem();
        std::filesystem::create_directories(out);
        std::vector<json> answers;
        std::string commands = "Import " + file.string() + "; ";
        for (int level = 0; level < 4; ++level) {
            const auto more = exportAnswers(level, out / ("level" + std::to_string(level) + ".q7a"));
            answers.insert(answers.end(), more.begin(), more.end());
            commands += "Q7TidelinkExport; ";
        }
        const HostRun r = run({.commands = commands, .answers = answers, .savedDocument = false});
        ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
        std::vector<size_t> counts;
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const json package = readBack(out / ("level" + std::to_string(level) + ".q7a"));
            ASSERT_TRUE(package.contains("models"));
            EXPECT_EQ(package["groupInfo"].is_null(), level == 0);
            counts.push_back(modelCount(package));
            check(level, package);
        }
        expectOneSessionPerModel(r, counts);
    }

    const std::filesystem::path models = "/usr/share/assimp/models";
};

// The engine's parts are block references: as models of their own they keep their placement.
TEST_F(RealModelExport, TheEngineInTheFourLayouts)
{
    exportInTheFourLayouts(models / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
                           [](int level, const json& package) {
                               if (level < 2)
                                   return;
                               size_t placed = 0;
                               for (const auto& m : package["groupInfo"]["models"])
                                   placed += m["autoAlignToWorld"] == false;
                               EXPECT_GT(placed, 50u);
                           });
}

// The spider's material images travel with each package.
TEST_F(RealModelExport, TheTexturedSpiderInTheFourLayouts)
{
    exportInTheFourLayouts(models / "OBJ/spider.obj", [](int, const json& package) {
        std::set<std::string> textures;
        for (const auto& model : package["models"])
            for (const auto& t : model["textures"])
                textures.insert(t["name"]);
        EXPECT_TRUE(textures.contains("SpiderTex.jpg"));
        EXPECT_TRUE(textures.contains("wal67ar_small.jpg"));
    });
}

} // namespace

namespace {

// Two lights, a view and a box, in metres (the camera's factor is 100).
const char* const kSyncedScene = R"({"rhinohostScene": 1, "units": "meters",
  "layers": [{"name": "Default"}],
  "lights": [{"name": "key", "style": "point", "location": [1, 2, 3]},
             {"name": "fill", "style": "point", "location": [3, 2, 1]}],
  "views": [{"name": "Perspective", "viewport": {"projection": "perspective", "location": [0, 0, 100],
             "direction": [0, 0, -1], "up": [0, 1, 0]}}],
  "activeView": 0,
  "objects": [{"kind": "mesh", "name": "box", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}]})";

// The height (camera z in centimetres) of each camera sent, with the call's order.
std::vector<std::pair<uint64_t, double>> cameraHeights(const std::vector<json>& journal)
{
    std::vector<std::pair<uint64_t, double>> heights;
    for (const auto& entry : journal) {
        if (entry["function"] == "Q7SetEntityFloatArrayProperty" && entry["args"]["key"] == "transform" &&
            entry["args"]["kind"] == 0)
            heights.emplace_back(entry["order"], entry["args"]["values"][2]);
        if (entry["function"] == "SendCameraTransformFov")
            heights.emplace_back(entry["order"], entry["args"]["camera"][2]);
    }
    std::sort(heights.begin(), heights.end());
    return heights;
}

TEST_F(SyncScenario, AnExportBesideAnOpenSyncSessionSendsNothingOfItAndSyncGoesOnAfterwards)
{
    std::ofstream(document(), std::ios::trunc) << kSyncedScene;
    const auto target = dir / "scene.q7a";
    // The camera moved just before the export may reach its timer while the export waits.
    // An object added after the export: continuous sync sends it at the next idle time.
    const auto late = dir / "late.json";
    std::ofstream(late) << R"({"objects": [{"kind": "mesh", "name": "late", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]], "faces": [[0,1,3],[0,3,2]]}}]})";
    const auto r = run({.commands = "Q7TidelinkStart; SetCamera Perspective 0 0 50 0 0 0; Q7TidelinkExport; "
                                    "SetCamera Perspective 0 0 70 0 0 0; AddObjects " + late.string() +
                                    "; Wait 100; Q7TidelinkSendLights",
                        .answers = exportAnswers(2, target)});
    ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
    EXPECT_EQ(modelCount(readBack(target)), 1u);

    std::vector<json> journal = r.journal;
    std::sort(journal.begin(), journal.end(), [](const json& a, const json& b) { return a["order"] < b["order"]; });
    uint64_t syncSession = 0, exportOn = 0, exportOff = 0;
    std::set<uint64_t> exportSessions;
    for (const auto& call : journal) {
        if (call["function"] == "CreateSession" && call["syncMode"] == 1 && syncSession == 0)
            syncSession = call["result"];
        else if (call["function"] == "CreateSession")
            exportSessions.insert(call["result"].get<uint64_t>());
        if (call["function"] == "SetSyncMode" && call["args"]["mode"] == 0)
            exportOn = call["order"];
        if (call["function"] == "SetSyncMode" && call["args"]["mode"] == 1 && exportOn != 0 && exportOff == 0)
            exportOff = call["order"];
    }
    ASSERT_NE(syncSession, 0u);
    ASSERT_TRUE(exportOn != 0 && exportOff > exportOn);
    EXPECT_FALSE(exportSessions.contains(syncSession));
    for (const auto& call : journal) {
        const uint64_t order = call["order"];
        if (call["session"] == syncSession) {
            EXPECT_EQ(call["syncMode"], 1) << call.dump() << ": a sync-session call in export mode";
        }
        if (exportSessions.contains(call["session"]) && call["function"] == "CreateSession") {
            EXPECT_TRUE(order > exportOn && order < exportOff) << call.dump();
        }
    }

    // Both cameras reach the renderer, the one of after the export last; so do the lights sent then.
    const auto heights = cameraHeights(journal);
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back().second, 7000.0);
    EXPECT_GT(heights.back().first, exportOff);
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [](const auto& h) { return h.second == 5000.0; }));
    size_t lightsAfter = 0;
    for (const auto& call : journal)
        lightsAfter += call["function"] == "Q7SendLights" && call["order"] > exportOff && call["result"] == 0;
    EXPECT_EQ(lightsAfter, 1u);

    // The renderer holds what came after the export.
    const auto reply = q7test::requestOnPort(port(), {{"request", "dump"}});
    ASSERT_TRUE(reply.has_value());
    const json& scene = (*reply)["dump"]["documents"][0];
    EXPECT_EQ(scene["camera"]["properties"]["transform"][2], 7000.0);
    EXPECT_EQ(scene["lights"].size(), 2u);
    size_t triangles = 0;
    for (const auto& node : scene["nodes"])
        for (const auto& mesh : node.value("meshes", json::array()))
            triangles += mesh["triangleCount"].get<size_t>();
    EXPECT_EQ(triangles, 3u) << "the box of the start and the object added after the export";
}

// A disk that fills up: a tmpfs of a given size, mounted in a mount namespace of this test process
// alone, which its children share and which goes with it. Unmounted at the end, so the test's
// folder, the mount points among it, can be removed.
class FullDiskExport : public SyncScenario {
protected:
    ~FullDiskExport() override
    {
        for (const auto& folder : mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }

    // False when the system does not let this process mount.
    bool mountSmallDisk(const std::filesystem::path& folder, size_t bytes)
    {
        std::filesystem::create_directories(folder);
        if (!privateMounts) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return false;
            privateMounts = true;
        }
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return false;
        mounted.push_back(folder);
        return true;
    }

    bool privateMounts = false;
    std::vector<std::filesystem::path> mounted;
};

// 200 KiB that do not compress, as the texture: the model folder holds a copy and so does the
// package. It starts as a JPEG does, so it is packed as an image.
void writeIncompressibleTexture(const std::filesystem::path& texture)
{
    std::mt19937 noise(7);
    std::string bytes(200 * 1024, '\0');
    for (char& b : bytes)
        b = static_cast<char>(noise());
    bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
    std::ofstream(texture, std::ios::binary) << bytes;
}

TEST_F(FullDiskExport, AFullDiskFailsTheExportAndLeavesTheTargetAsItWas)
{
    const auto texture = dir / "noise.jpg";
    writeIncompressibleTexture(texture);
    std::ofstream(document()) << standInScene(texture).dump();

    struct Case {
        const char* when;
        size_t diskBytes;
        const char* reason;
    };
    const Case cases[] = {
        // The texture's copy does not fit: a task fails.
        {"during the tasks", 96 * 1024, "Failed to"},
        // The working folder fits, the archive beside it does not.
        {"during the packing", 320 * 1024, "packing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const auto out = dir / (std::string("disk ") + c.when);
        if (!mountSmallDisk(out, c.diskBytes))
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        const auto target = out / "scene.q7a";
        std::ofstream(target) << "the package of yesterday";

        std::vector<json> answers = exportAnswers(0, target);
        answers.back() = {{"kind", "RhinoMessageBox"}, {"answer", "IDOK"}};
        const HostRun r = run({.commands = "Q7TidelinkExport", .answers = answers});
        EXPECT_EQ(r.process.exitCode, 3) << "the command failed: " << r.process.out << r.process.err;

        // The user is told why; nothing claims success.
        std::vector<json> boxes;
        for (const auto& q : r.questions)
            if (q["kind"] == "RhinoMessageBox")
                boxes.push_back(q);
        ASSERT_EQ(boxes.size(), 1u);
        const std::string text = boxes[0]["text"];
        EXPECT_EQ(text.rfind("Export failed: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(boxes[0]["flags"], 0x10);
        for (const auto& e : r.events)
            EXPECT_NE(e.event, "S_export");

        // The target as it was, nothing beside it, sync mode back on and every session ended.
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the package of yesterday");
        std::set<std::string> beside;
        for (const auto& e : std::filesystem::directory_iterator(out))
            beside.insert(e.path().filename().string());
        EXPECT_EQ(beside, std::set<std::string>{"scene.q7a"});
        const std::vector<ExportCalls> exports = exportsOf(r.journal);
        ASSERT_EQ(exports.size(), 1u);
        EXPECT_EQ(exports[0].modes, (std::vector<int>{0, 1}));
        EXPECT_EQ(exports[0].destroyed, exports[0].created);
    }
}

// A file-size limit makes a write fail as a full disk does (the host, like Windows, has no signal
// for it): the export fails with its reason, and neither its working folder nor a partial package
// stays beside the target.
TEST_F(SyncScenario, AFileSizeLimitFailsTheExportAndLeavesNothingBesideTheTarget)
{
    const auto texture = dir / "noise.jpg";
    writeIncompressibleTexture(texture);
    std::ofstream(document()) << standInScene(texture).dump();
    const auto out = dir / "out";
    std::filesystem::create_directories(out);

    const HostRun r = run({.commands = "Q7TidelinkExport",
                           .answers = exportAnswers(2, out / "scene.q7a"),
                           .fileSizeLimit = 96 * 1024});
    EXPECT_EQ(r.process.exitCode, 3) << "the command failed: " << r.process.out << r.process.err;
    std::vector<std::string> boxes;
    for (const auto& q : r.questions)
        if (q["kind"] == "RhinoMessageBox")
            boxes.push_back(q["text"]);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Export failed: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Failed to copy the texture "), std::string::npos) << boxes[0];
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

} // namespace
