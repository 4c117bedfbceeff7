// Continuous sync against a real renderer: batches reach its scene exactly, and the processed-sync
// state follows the renderer.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

using nlohmann::json;

namespace {

const float kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

struct Quad {
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<float> uvs = {0, 0, 1, 0, 1, -1, 0, -1};
    std::vector<int> indices = {0, 1, 2, 0, 2, 3};
};

json floats(const std::vector<float>& v)
{
    return json(v);
}

json matrix(const float* m)
{
    return json(std::vector<float>(m, m + 16));
}

} // namespace

using SyncTest = LinkedRendererTest;

TEST_F(SyncTest, BatchOfNodesMaterialsDuplicateAndDeletionReachesTheSceneExactly)
{
    startRenderer();
    SessionHandle s = connect();
    const Quad q;
    const std::vector<float> corners = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    const std::vector<float> cornerNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<float> cornerUvs = {0, 0, 1, 0, 0, -1};

    Q7ResetMaterial(s, L"Brick_4f2a");
    Q7AddMaterial(s, L"Brick_4f2a");
    Q7SetMaterialType(s, L"Brick_4f2a", 6);
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"name", L"Brick");
    Q7SetMaterialFloatProperty(s, L"Brick_4f2a", L"Specular", 0.25f);
    Q7SetMaterialIntProperty(s, L"Brick_4f2a", L"MaintainUV", 1);
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"Diffuse Map", L"/textures/brick.jpg");

    MaxBeginNode(s, L"BUCKET-1", kIdentity, true);
    MaxAddIndexTriangles(s, L"Brick_4f2a", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
    MaxAddTriangles(s, L"_0000", 1, corners.data(), cornerNormals.data(), cornerUvs.data(), 2);
    MaxEndNode(s);
    MaxBeginNode(s, L"TEMPLATE", kIdentity, false);
    MaxAddIndexTriangles(s, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
    MaxEndNode(s);
    MaxDuplicateNode(s, L"TEMPLATE", L"REF-1", kMoved, true);
    MaxDeleteNode(s, L"TEMPLATE");
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);

    const json scene = documentDump();
    ASSERT_TRUE(scene.is_object());
    const json indexedQuad = {{"kind", "indexed"}, {"material", "Brick_4f2a"}, {"flags", 0}, {"vertexCount", 4},
                              {"triangleCount", 2}, {"positions", floats(q.positions)}, {"normals", floats(q.normals)},
                              {"uvs", floats(q.uvs)}, {"indices", json(q.indices)}};
    json plainQuad = indexedQuad;
    plainQuad["material"] = "_0000";
    const json triangle = {{"kind", "triangles"}, {"material", "_0000"}, {"flags", 2}, {"vertexCount", 3},
                           {"triangleCount", 1}, {"positions", floats(corners)}, {"normals", floats(cornerNormals)},
                           {"uvs", floats(cornerUvs)}};
    const json expectedNodes = json::array(
        {{{"id", "BUCKET-1"}, {"matrix", matrix(kIdentity)}, {"flag", true}, {"meshes", {indexedQuad, triangle}}},
         {{"id", "REF-1"}, {"matrix", matrix(kMoved)}, {"flag", true}, {"meshes", {plainQuad}}, {"duplicateOf", "TEMPLATE"}}});
    EXPECT_EQ(scene["nodes"], expectedNodes);
    EXPECT_EQ(scene["deletions"], json::array({"TEMPLATE"}));
    const json expectedMaterials = json::array({{{"key", "Brick_4f2a"},
                                                 {"type", 6},
                                                 {"added", true},
                                                 {"properties", {{{"name", "name"}, {"kind", "string"}, {"value", "Brick"}},
                                                                 {{"name", "Specular"}, {"kind", "float"}, {"value", 0.25f}},
                                                                 {{"name", "MaintainUV"}, {"kind", "int"}, {"value", 1}},
                                                                 {{"name", "Diffuse Map"}, {"kind", "string"}, {"value", "/textures/brick.jpg"}}}},
                                                 {"textures", {{"Diffuse Map", "/textures/brick.jpg"}}}}});
    EXPECT_EQ(scene["materials"], expectedMaterials);
    EXPECT_EQ(scene["settings"]["genMatInstances"], true);
    EXPECT_EQ(scene["settings"]["scene"], json({{"scale", 1.0}, {"upAxis", 3}, {"flags", 0}}));
    EXPECT_EQ(scene["batches"], 1);

    unsigned instances = 99, meshes = 99;
    GetNodeStatics(s, &instances, &meshes);
    EXPECT_EQ(instances, 1u);
    EXPECT_EQ(meshes, 2u);
    DestroySession(s);
}

TEST_F(SyncTest, EverySendIsABatchAndLaterBatchesReplaceNodesInPlace)
{
    startRenderer();
    SessionHandle s = connect();
    const Quad q;
    for (const wchar_t* id : {L"A", L"B"}) {
        MaxBeginNode(s, id, kIdentity, true);
        MaxAddIndexTriangles(s, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
        MaxEndNode(s);
    }
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(Q7SendRaw(s), 0); // nothing built: still a batch
    MaxBeginNode(s, L"A", kMoved, true);
    MaxEndNode(s);
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);

    const json scene = documentDump();
    EXPECT_EQ(scene["batches"], 3);
    ASSERT_EQ(scene["nodes"].size(), 2u);
    EXPECT_EQ(scene["nodes"][0]["id"], "A");
    EXPECT_EQ(scene["nodes"][0]["matrix"], matrix(kMoved));
    EXPECT_TRUE(scene["nodes"][0]["meshes"].empty());
    EXPECT_EQ(scene["nodes"][1]["id"], "B");
}

TEST_F(SyncTest, CameraLightsAndScenesReachTheScene)
{
    startRenderer();
    SessionHandle s = connect();
    const float camera[9] = {1, 2, 3, 0, 1, 0, 0, 0, 1};

    Q7ResetEntityProperty(s, 0, L"");
    Q7SetEntityIntProperty(s, 0, L"", L"projection_mode", 0);
    Q7SetEntityFloatArrayProperty(s, 0, L"", L"transform", camera, 9);
    Q7SetEntityFloatProperty(s, 0, L"", L"fov_h", 45.5f);
    EXPECT_EQ(Q7SendCamera(s), 0);
    EXPECT_EQ(documentDump()["camera"],
              json({{"kind", "entity"}, {"properties", {{"projection_mode", 0}, {"transform", std::vector<float>(camera, camera + 9)}, {"fov_h", 45.5f}}}}));
    EXPECT_EQ(SendCameraTransformFov(s, camera, 5.0f), 0);
    EXPECT_EQ(documentDump()["camera"], json({{"kind", "legacy"}, {"transform", std::vector<float>(camera, camera + 9)}, {"fov", 5.0f}}));

    Q7ClearLights(s);
    Q7ClearPathElementNames(s);
    Q7SetPathElementName(s, L"0", L"model.3dm");
    Q7AddLight(s, L"7d0c1c8e-0000-4000-8000-000000000001");
    Q7SetEntityStringProperty(s, 1, L"7d0c1c8e-0000-4000-8000-000000000001", L"light_name", L"Sun7d0c");
    Q7SetEntityFloatProperty(s, 1, L"7d0c1c8e-0000-4000-8000-000000000001", L"brightness", 40.0f);
    EXPECT_EQ(Q7SendLights(s), 0);
    EXPECT_EQ(SendLightsDataXml(s, document().c_str(), L"<lights/>"), 0);
    AddScene(s, L"view-1", L"Front", camera, 45.0f);
    EXPECT_EQ(SendScenes(s, document().c_str()), 0);

    const json scene = documentDump();
    EXPECT_EQ(scene["lights"], json::array({{{"id", "7d0c1c8e-0000-4000-8000-000000000001"},
                                             {"properties", {{"light_name", "Sun7d0c"}, {"brightness", 40.0}}}}}));
    EXPECT_EQ(scene["pathElementNames"], json({{"0", "model.3dm"}}));
    EXPECT_EQ(scene["lightsXml"]["xml"], "<lights/>");
    EXPECT_EQ(scene["scenes"]["list"],
              json::array({{{"id", "view-1"}, {"name", "Front"}, {"camera", std::vector<float>(camera, camera + 9)}, {"fov", 45.0}}}));
}

TEST_F(SyncTest, ProcessedSyncStateFollowsTheRenderer)
{
    auto& r = startRenderer({"--busy-ms", "1000"});
    SessionHandle s = connect();
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 0) << "nothing sent yet";

    ASSERT_EQ(Q7SendRaw(s), 0);
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 10) << "busy for a second after the batch";
    EXPECT_EQ(waitWhileBusy(s), 0);

    r.set({{"rendering", true}});
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 4);
    r.set({{"rendering", false}, {"unlink", true}});
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 9);
}

TEST_F(SyncTest, SendWithoutStreamKeepsTheBatchForLater)
{
    startRenderer();
    int sync = 1;
    SetSyncMode(&sync);
    SessionHandle s = CreateSession();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    MaxBeginNode(s, L"KEPT", kIdentity, true);
    MaxEndNode(s);
    EXPECT_EQ(Q7SendRaw(s), 8);
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 8);
    ASSERT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    EXPECT_EQ(documentDump()["nodes"][0]["id"], "KEPT");
}

TEST_F(SyncTest, RendererKilledMidBatchGivesNetworkErrorInBoundedTime)
{
    auto& r = startRenderer();
    SessionHandle s = connect();
    MaxBeginNode(s, L"BIG", kIdentity, true);
    // A stalled renderer stops reading, so a mesh larger than the socket buffers stays in flight.
    r.set({{"stall", true}});
    const size_t vertices = 2'000'000;
    std::vector<float> positions(3 * vertices, 1.0f);
    std::vector<int> indices(3 * (vertices - 2));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i / 3 + i % 3);
    std::atomic<int> added{-2};
    std::thread sender([&] {
        added = MaxAddIndexTriangles(s, L"_0000", static_cast<int>(vertices), positions.data(), positions.data(), nullptr,
                                     static_cast<int>(indices.size()), indices.data(), 0);
    });
    r.kill();
    sender.join(); // the write fails with the connection, long before the 5 s time-out
    EXPECT_EQ(added, 8);
    EXPECT_EQ(Q7SendRaw(s), 8);
    EXPECT_EQ(waitWhileBusy(s, std::chrono::seconds(10)), 8);
}

TEST_F(SyncTest, RendererThatNeverAnswersGivesNetworkErrorAfterTheTimeout)
{
    // Short enough to keep the test quick, long enough for a renderer built with sanitizers to link.
    ::setenv("Q7_RENDER_TIMEOUT_MS", "2000", 1);
    auto& r = startRenderer();
    SessionHandle s = connect();
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    r.set({{"stall", true}});
    ASSERT_EQ(Q7SendRaw(s), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waitWhileBusy(s), 8);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(SyncTest, MaterialsGoAheadOfTheNodesThatUseThemAndResendsReplace)
{
    startRenderer();
    SessionHandle s = connect();
    Q7ResetMaterial(s, L"M_1");
    Q7SetMaterialFloatProperty(s, L"M_1", L"Specular", 0.5f);
    Q7SetMaterialFloatProperty(s, L"M_1", L"Metallic", 0.1f);
    ASSERT_EQ(Q7SendRaw(s), 0);
    Q7ResetMaterial(s, L"M_1");
    Q7SetMaterialFloatProperty(s, L"M_1", L"Metallic", 0.9f);
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    EXPECT_EQ(documentDump()["materials"][0]["properties"],
              json::array({{{"name", "Metallic"}, {"kind", "float"}, {"value", 0.9f}}}));
}

// A new sync session sends the whole model: its document's scene starts afresh at its first
// processed-sync state, so nothing an earlier session built stays beside it (an object deleted
// meanwhile would). Settings, the camera, the project metadata and other documents stay.
TEST_F(SyncTest, ANewSessionStartsItsDocumentAfreshAndLeavesTheRestAlone)
{
    startRenderer();
    const Quad q;
    const float camera[9] = {1, 2, 3, 0, 1, 0, 0, 0, 1};
    const auto sendNode = [&](SessionHandle s, const wchar_t* id) {
        MaxBeginNode(s, id, kIdentity, true);
        MaxAddIndexTriangles(s, L"M_1", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
        MaxEndNode(s);
    };

    SessionHandle first = connect();
    ASSERT_EQ(waitWhileBusy(first), 0);
    Q7ResetMaterial(first, L"M_1");
    sendNode(first, L"KEPT");
    sendNode(first, L"DELETED-SINCE");
    ASSERT_EQ(Q7SendRaw(first), 0);
    ASSERT_EQ(waitWhileBusy(first), 0);
    EXPECT_EQ(waitWhileBusy(first), 0) << "its own later states change nothing";
    EXPECT_EQ(documentDump()["nodes"].size(), 2u);
    Q7ClearLights(first);
    Q7AddLight(first, L"7d0c1c8e-0000-4000-8000-000000000001");
    EXPECT_EQ(Q7SendLights(first), 0);
    AddScene(first, L"view-1", L"Front", camera, 45.0f);
    EXPECT_EQ(SendScenes(first, document().c_str()), 0);
    EXPECT_EQ(SendCameraTransformFov(first, camera, 5.0f), 0);
    Q7SetEntityStringProperty(first, 3, L"", L"dcc_version", L"Rhino");
    EXPECT_EQ(Q7SendMetaData(first), 0);

    // Another document, linked by the same client.
    SessionHandle other = CreateSession();
    const std::wstring otherDocument = document("other.3dm");
    ASSERT_EQ(StartLinkQ7Render(otherDocument.c_str()), 0);
    SetModelFilePath(other, otherDocument.c_str());
    sendNode(other, L"OTHER");
    ASSERT_EQ(Q7SendRaw(other), 0);
    ASSERT_EQ(waitWhileBusy(other), 0);
    DestroySession(first);

    SessionHandle second = connect();
    ASSERT_EQ(waitWhileBusy(second), 0);
    Q7ResetMaterial(second, L"M_1");
    sendNode(second, L"KEPT");
    ASSERT_EQ(Q7SendRaw(second), 0);
    ASSERT_EQ(waitWhileBusy(second), 0);

    const json scene = documentDump();
    ASSERT_TRUE(scene.is_object());
    ASSERT_EQ(scene["nodes"].size(), 1u) << scene["nodes"].dump();
    EXPECT_EQ(scene["nodes"][0]["id"], "KEPT");
    EXPECT_EQ(scene["deletions"], json::array());
    EXPECT_EQ(scene["materials"].size(), 1u);
    EXPECT_EQ(scene["lights"], json::array());
    EXPECT_EQ(scene["scenes"], nullptr);
    EXPECT_EQ(scene["camera"]["fov"], 5.0f);
    EXPECT_EQ(scene["settings"]["scene"], json({{"scale", 1.0}, {"upAxis", 3}, {"flags", 0}}));
    EXPECT_EQ(scene["metadata"]["dcc_version"], "Rhino");
    EXPECT_EQ(scene["batches"], 2);

    const auto dump = q7plugin::testing::rendererDump();
    ASSERT_TRUE(dump.has_value());
    bool otherKept = false;
    for (const auto& entry : (*dump)["documents"])
        if (entry["document"] == (dir / "other.3dm").string())
            otherKept = entry["nodes"].size() == 1 && entry["nodes"][0]["id"] == "OTHER";
    EXPECT_TRUE(otherKept) << dump->dump();
    DestroySession(other);
    DestroySession(second);
}
