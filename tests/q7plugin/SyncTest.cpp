// Continuous sync against a real renderer: batches reach its scene exactly, and the processed-sync
// state follows the renderer.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"

#include "q7wire/Frames.h"
#include "q7wire/Greeting.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/SocketError.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

using nlohmann::json;

namespace {

// An identity rotation with the translation 10, 20, 30 in entries 12 to 14.
const float kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

// A unit square of 4 vertices split into 2 triangles, (0,1,2) and (0,2,3). All normals point along
// +Z, and the v coordinates are negative.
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

// Copies the 16 floats of a matrix into a JSON array for comparison with the dump.
json matrix(const float* m)
{
    return json(std::vector<float>(m, m + 16));
}

// A mesh stream peer that greets as the renderer does and keeps, frame by frame, what each Ops
// frame carried: "B" a node begin, "M<vertices>" a mesh, "E" a node end, "D" a duplicate, "X" a
// deletion.
class StreamRecorder {
public:
    // Opens the loopback listener before the thread starts, so the plug-in can connect as soon as
    // construction returns. An exception in serve() is stored in error_ and waiters are woken, so
    // frames() returns at once and reports it.
    explicit StreamRecorder(uint16_t port) : listener_(q7wire::Socket::listenLoopback(port))
    {
        thread_ = std::thread([this] {
            try {
                serve();
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex_);
                error_ = e.what();
                changed_.notify_all();
            }
        });
    }
    // serve() checks stop_ at least every 50 ms, both while waiting for a connection and between
    // frames, so the join returns shortly after stop_ is set.
    ~StreamRecorder()
    {
        stop_ = true;
        thread_.join();
    }
    // The frames once `pieces` pieces have come, or what came within 10 s.
    std::vector<std::vector<std::string>> frames(size_t pieces)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return pieces_ >= pieces || !error_.empty(); });
        EXPECT_EQ(error_, "");
        return frames_;
    }

private:
    // Any other op alternative is recorded as "N".
    static std::string name(const q7wire::StreamOp& op)
    {
        if (const auto* mesh = std::get_if<q7wire::MeshData>(&op))
            return "M" + std::to_string(mesh->vertexCount);
        if (std::holds_alternative<q7wire::NodeBeginOp>(op))
            return "B";
        if (std::holds_alternative<q7wire::NodeEndOp>(op))
            return "E";
        if (std::holds_alternative<q7wire::DuplicateOp>(op))
            return "D";
        if (std::holds_alternative<q7wire::DeleteOp>(op))
            return "X";
        return "N";
    }
    // Serves a single connection. It polls for a client, checks the hello by challenging the
    // client against the user secret, and replies with code 0. It then reads frames until stop_ is
    // set or the peer closes the stream, which returns normally. Every frame must be Ops: a
    // session id, an op count, then exactly that many ops with no bytes left over.
    void serve()
    {
        pollfd p{listener_.fd(), POLLIN, 0};
        while (::poll(&p, 1, 50) <= 0)
            if (stop_)
                return;
        q7wire::Socket client = listener_.accept();
        q7wire::SocketSource source(client, std::chrono::seconds(5));
        const auto hello = q7wire::readJsonPayload(source, q7wire::readFrameHeader(source));
        if (!q7wire::challengeClient(client, source, hello, q7test::userSecret(), std::chrono::seconds(5)))
            throw std::runtime_error("the stream did not prove the secret");
        q7wire::sendJsonFrame(client, q7wire::FrameType::HelloReply, {{"code", 0}, {"version", "2.7.0.15"}},
                              std::chrono::seconds(5));
        while (!stop_) {
            std::optional<q7wire::FrameHeader> header;
            try {
                header = q7wire::readFrameHeaderOrEnd(source, std::chrono::milliseconds(50));
            } catch (const q7wire::SocketError& e) {
                if (e.kind() == q7wire::SocketError::Kind::TimedOut)
                    continue; // nothing yet: look at stop_ again
                throw;
            }
            if (!header)
                return;
            // BoundedReader limits decoding to this frame's length, so a bad op cannot read into
            // the next frame.
            q7wire::BoundedReader in(source, header->length);
            if (header->type != q7wire::FrameType::Ops)
                throw std::runtime_error("a frame other than Ops");
            // The session id is read only to move past it.
            in.value<uint64_t>("session");
            const auto count = in.value<uint32_t>("count");
            std::vector<std::string> frame;
            for (uint32_t i = 0; i < count; ++i)
                frame.push_back(name(q7wire::decodeStreamOp(in)));
            if (in.remaining() != 0)
                throw std::runtime_error("bytes left over in a frame");
            std::lock_guard lock(mutex_);
            // pieces_ counts ops, not frames, which is what frames(n) waits on.
            pieces_ += frame.size();
            frames_.push_back(std::move(frame));
            changed_.notify_all();
        }
    }

    q7wire::Socket listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    // guarded by mutex_
    std::vector<std::vector<std::string>> frames_;
    size_t pieces_ = 0;
    std::string error_;
    std::thread thread_; // last: it uses everything above
};

} // namespace

using SyncTest = LinkedRendererTest;

TEST_F(SyncTest, SmallPiecesOfANodeShareFramesAndLargeMeshesGoAtOnce)
{
    // The recorder stands in for the renderer's mesh stream on the lease's port, so the framing of
    // each piece can be seen.
    StreamRecorder recorder(lease.port());
    int sync = 1;
    SetSyncMode(&sync);
    SessionHandle s = CreateSession();
    ASSERT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 5000, "rhino"), 0);
    const Quad q;
    // 400 vertices: arrays of 4 KiB and more, which go out from the caller's memory during the call.
    const std::vector<float> large(3 * 400, 0.5f);
    // A fan over 400 vertices: triangles (0, i, i+1) for i from 1 to 398 give 398 triangles and
    // 1194 indices.
    std::vector<int> fan;
    for (int i = 1; i + 1 < 400; ++i)
        fan.insert(fan.end(), {0, i, i + 1});
    const auto quad = [&] {
        return MaxAddIndexTriangles(s, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6,
                                    q.indices.data(), 0);
    };

    ASSERT_EQ(MaxBeginNode(s, L"A", kIdentity, true), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(quad(), 0);
    ASSERT_EQ(MaxEndNode(s), 0);
    // Node A's begin, three quads and end are 5 pieces, held and written together as one frame at
    // MaxEndNode.
    ASSERT_EQ(recorder.frames(5).size(), 1u) << "a node of small meshes goes out whole at its end";

    ASSERT_EQ(MaxBeginNode(s, L"B", kIdentity, true), 0);
    ASSERT_EQ(quad(), 0);
    // The large mesh is written during the call, and the held begin and quad go in the same frame
    // ahead of it: 3 pieces, making 8 in total.
    ASSERT_EQ(MaxAddIndexTriangles(s, L"_0000", 400, large.data(), large.data(), nullptr, static_cast<int>(fan.size()),
                                   fan.data(), 0),
              0);
    EXPECT_EQ(recorder.frames(8).size(), 2u) << "a large mesh is written with what was held before it";
    ASSERT_EQ(quad(), 0);
    // The quad added after the large mesh is held again and goes out with the node's end as a
    // frame of 2.
    ASSERT_EQ(MaxEndNode(s), 0);

    ASSERT_EQ(MaxBeginNode(s, L"C", kIdentity, true), 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(quad(), 0);
    ASSERT_EQ(MaxEndNode(s), 0);
    ASSERT_EQ(MaxDuplicateNode(s, L"A", L"A2", kMoved, true), 0);
    ASSERT_EQ(MaxDeleteNode(s, L"B"), 0);

    // 5 pieces for A, 5 for B, 1002 for C (begin, 1000 quads and end), plus one duplicate and one
    // deletion makes 1014.
    const auto frames = recorder.frames(5 + 5 + 1002 + 2);
    using Frame = std::vector<std::string>;
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(frames[0], (Frame{"B", "M4", "M4", "M4", "E"}));
    EXPECT_EQ(frames[1], (Frame{"B", "M4", "M400"}));
    EXPECT_EQ(frames[2], (Frame{"M4", "E"}));
    // Node C's 1000 meshes (some 190 KB) in frames of about 64 KiB, in call order.
    const std::vector<Frame> nodeC(frames.begin() + 3, frames.end() - 2);
    EXPECT_GE(nodeC.size(), 3u);
    EXPECT_LE(nodeC.size(), 4u);
    Frame pieces;
    for (const Frame& frame : nodeC)
        pieces.insert(pieces.end(), frame.begin(), frame.end());
    Frame expected{"B"};
    expected.insert(expected.end(), 1000, "M4");
    expected.push_back("E");
    EXPECT_EQ(pieces, expected);
    // The duplicate and the deletion each go out in a frame of their own.
    EXPECT_EQ(frames[frames.size() - 2], Frame{"D"});
    EXPECT_EQ(frames.back(), Frame{"X"});
}

TEST_F(SyncTest, BatchOfNodesMaterialsDuplicateAndDeletionReachesTheSceneExactly)
{
    startRenderer();
    SessionHandle s = connect();
    const Quad q;
    const std::vector<float> corners = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    const std::vector<float> cornerNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<float> cornerUvs = {0, 0, 1, 0, 0, -1};

    Q7ResetMaterial(s, L"Brick_4f2a");
    // Resetting and then adding the material is what makes the dump show "added" as true. The
    // properties keep call order, and the string "Diffuse Map" also appears under textures.
    Q7AddMaterial(s, L"Brick_4f2a");
    Q7SetMaterialType(s, L"Brick_4f2a", 6);
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"name", L"Brick");
    Q7SetMaterialFloatProperty(s, L"Brick_4f2a", L"Specular", 0.25f);
    Q7SetMaterialIntProperty(s, L"Brick_4f2a", L"MaintainUV", 1);
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"Diffuse Map", L"/textures/brick.jpg");

    MaxBeginNode(s, L"BUCKET-1", kIdentity, true);
    // The last arguments, 0 here and 2 on the next call, show up as each mesh's "flags" in the
    // dump.
    MaxAddIndexTriangles(s, L"Brick_4f2a", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
    MaxAddTriangles(s, L"_0000", 1, corners.data(), cornerNormals.data(), cornerUvs.data(), 2);
    MaxEndNode(s);
    // TEMPLATE is built with flag false, duplicated as REF-1 with kMoved and flag true, then
    // deleted. The dump keeps REF-1 with TEMPLATE's mesh and a duplicateOf link, while TEMPLATE
    // appears only under deletions.
    MaxBeginNode(s, L"TEMPLATE", kIdentity, false);
    MaxAddIndexTriangles(s, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
    MaxEndNode(s);
    MaxDuplicateNode(s, L"TEMPLATE", L"REF-1", kMoved, true);
    MaxDeleteNode(s, L"TEMPLATE");
    ASSERT_EQ(Q7SendRaw(s), 0);
    // The batch is delivered by Q7SendRaw. waitWhileBusy returns 0 once the renderer has processed
    // it, and only then is the dump read.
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

    // Both outputs start at 99, so a count the call failed to write would show.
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
    // Even a send with nothing built counts as a batch, which is why the dump expects 3.
    ASSERT_EQ(Q7SendRaw(s), 0); // nothing built: still a batch
    // Re-sending A with kMoved and no meshes replaces the node where it stood, at index 0. Its
    // matrix changes and its earlier meshes are dropped, while B is untouched.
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

    // Camera properties are entity kind 0 with the empty id. Resetting first means only these
    // three are sent, in this order, as an "entity" camera.
    Q7ResetEntityProperty(s, 0, L"");
    Q7SetEntityIntProperty(s, 0, L"", L"projection_mode", 0);
    Q7SetEntityFloatArrayProperty(s, 0, L"", L"transform", camera, 9);
    Q7SetEntityFloatProperty(s, 0, L"", L"fov_h", 45.5f);
    EXPECT_EQ(Q7SendCamera(s), 0);
    EXPECT_EQ(documentDump()["camera"],
              json({{"kind", "entity"}, {"properties", {{"projection_mode", 0}, {"transform", std::vector<float>(camera, camera + 9)}, {"fov_h", 45.5f}}}}));
    // The older call replaces the whole camera with the "legacy" form, which holds only the 9
    // transform floats and the fov.
    EXPECT_EQ(SendCameraTransformFov(s, camera, 5.0f), 0);
    EXPECT_EQ(documentDump()["camera"], json({{"kind", "legacy"}, {"transform", std::vector<float>(camera, camera + 9)}, {"fov", 5.0f}}));

    Q7ClearLights(s);
    Q7ClearPathElementNames(s);
    Q7SetPathElementName(s, L"0", L"model.3dm");
    Q7AddLight(s, L"7d0c1c8e-0000-4000-8000-000000000001");
    // Light properties are entity kind 1, keyed by the id passed to Q7AddLight.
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
    // The renderer is started so that it reports busy for 1000 ms after each batch.
    auto& r = startRenderer({"--busy-ms", "1000"});
    SessionHandle s = connect();
    // 0 is reported before anything has been sent, 10 while the renderer is busy, 4 once it
    // reports rendering, and 9 once it reports unlink.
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
    // The document is linked, but no mesh stream has been set up.
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    MaxBeginNode(s, L"KEPT", kIdentity, true);
    MaxEndNode(s);
    // With no stream, the send fails with 8 and the processed-sync state is also 8. The built node
    // is kept for later rather than dropped.
    EXPECT_EQ(Q7SendRaw(s), 8);
    EXPECT_EQ(Q7ProcessedSyncConnect(s), 8);
    ASSERT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
    // After the stream is set up, a plain send delivers the node that was held.
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    EXPECT_EQ(documentDump()["nodes"][0]["id"], "KEPT");
}

// A broken stream fails every later piece of a session; the loss is logged once, with its count,
// when the session ends or streams again over a new connection.
TEST_F(SyncTest, RendererKilledMidBatchGivesNetworkErrorInBoundedTime)
{
    auto& r = startRenderer();
    SessionHandle s = connect();
    // The second session shares the stream and leaves its own node open, so it is affected by the
    // same break.
    SessionHandle other = CreateSession();
    MaxBeginNode(other, L"OTHER", kIdentity, true);
    MaxBeginNode(s, L"BIG", kIdentity, true);
    // A stalled renderer stops reading, so a mesh larger than the socket buffers stays in flight.
    r.set({{"stall", true}});
    // 2,000,000 vertices are 24,000,000 bytes of positions, sent again as normals from the same
    // array. That is far more than the socket buffers hold.
    const size_t vertices = 2'000'000;
    std::vector<float> positions(3 * vertices, 1.0f);
    std::vector<int> indices(3 * (vertices - 2));
    // Index i belongs to triangle k = i / 3 and is k + i % 3. Each triangle k uses vertices k, k+1
    // and k+2, and the highest index is vertices - 1.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i / 3 + i % 3);
    // -2 is not among the results checked, so it marks a call that never set the value.
    std::atomic<int> added{-2};
    std::thread sender([&] {
        added = MaxAddIndexTriangles(s, L"_0000", static_cast<int>(vertices), positions.data(), positions.data(), nullptr,
                                     static_cast<int>(indices.size()), indices.data(), 0);
    });
    r.kill();
    sender.join(); // the write fails with the connection, long before the 5 s time-out
    // 8 is the network error the interrupted large write returns.
    EXPECT_EQ(added, 8);
    // Small pieces are held for a shared write, yet a stream known to be broken fails them at once.
    const Quad q;
    // Each of the 500 quads is refused with 8 on the spot instead of being held, as are the node's
    // end, the send, and the wait.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(MaxAddIndexTriangles(s, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6,
                                       q.indices.data(), 0),
                  8);
    EXPECT_EQ(MaxEndNode(s), 8);
    EXPECT_EQ(Q7SendRaw(s), 8);
    EXPECT_EQ(waitWhileBusy(s, std::chrono::seconds(10)), 8);
    // The other session's next mesh fails too, because its stream is the one that broke.
    EXPECT_EQ(MaxAddIndexTriangles(other, L"_0000", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6,
                                   q.indices.data(), 0),
              8);

    // Keeps only the log lines that report pieces lost with the stream.
    const auto lossLines = [] {
        std::vector<std::string> lines;
        for (const std::string& line : q7plugin::testing::logLines())
            if (line.find("lost with the mesh stream") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    // Builds the exact line expected for a session, with its handle printed as an integer.
    const auto lost = [](SessionHandle session, const std::string& pieces) {
        return "Q7Plugin [error] session " + std::to_string(reinterpret_cast<uintptr_t>(session)) + ": " + pieces +
               " node pieces were lost with the mesh stream";
    };
    // No loss is reported while both sessions are still alive.
    EXPECT_EQ(lossLines(), std::vector<std::string>{});
    // Destroying s is what makes its loss get logged.
    DestroySession(s);
    // The node's begin went out with the large mesh: 2 pieces, then 500 meshes and the node's end.
    EXPECT_EQ(lossLines(), std::vector<std::string>{lost(s, "503")});

    // The other session's begin and mesh are reported as it sends over a new stream, and only then.
    startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    ASSERT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
    // Sending over the new connection is what reports the other session's 2 lost pieces, its begin
    // and its refused mesh. The line for s is not repeated.
    Q7SendRaw(other);
    DestroySession(other);
    EXPECT_EQ(lossLines(), (std::vector<std::string>{lost(s, "503"), lost(other, "2")}));
}

TEST_F(SyncTest, RendererThatNeverAnswersGivesNetworkErrorAfterTheTimeout)
{
    // Short enough to keep the test quick, long enough for a renderer built with sanitizers to link.
    ::setenv("Q7_RENDER_TIMEOUT_MS", "2000", 1);
    auto& r = startRenderer();
    SessionHandle s = connect();
    // A first round trip succeeds before the stall, so the failure below is caused only by the
    // renderer not answering.
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    r.set({{"stall", true}});
    ASSERT_EQ(Q7SendRaw(s), 0);
    const auto started = std::chrono::steady_clock::now();
    // The wait ends with 8 once the 2000 ms timeout set above runs out, well inside the 10 s bound
    // checked next.
    EXPECT_EQ(waitWhileBusy(s), 8);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(SyncTest, MaterialsGoAheadOfTheNodesThatUseThemAndResendsReplace)
{
    startRenderer();
    SessionHandle s = connect();
    // The first send carries Specular and Metallic.
    Q7ResetMaterial(s, L"M_1");
    Q7SetMaterialFloatProperty(s, L"M_1", L"Specular", 0.5f);
    Q7SetMaterialFloatProperty(s, L"M_1", L"Metallic", 0.1f);
    ASSERT_EQ(Q7SendRaw(s), 0);
    // The second reset clears both properties, and the resend replaces the material rather than
    // merging. Only Metallic at 0.9 remains.
    Q7ResetMaterial(s, L"M_1");
    Q7SetMaterialFloatProperty(s, L"M_1", L"Metallic", 0.9f);
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    EXPECT_EQ(documentDump()["materials"][0]["properties"],
              json::array({{{"name", "Metallic"}, {"kind", "float"}, {"value", 0.9f}}}));
}

// A new sync session sends the whole model: its document's scene starts afresh at its first
// processed-sync state, so nothing an earlier session built stays beside it (an object deleted
// meanwhile would). Lights and named scenes, which come only when the user sends them, settings,
// the camera, the project metadata and other documents stay.
TEST_F(SyncTest, ANewSessionStartsItsDocumentAfreshAndLeavesTheRestAlone)
{
    startRenderer();
    const Quad q;
    const float camera[9] = {1, 2, 3, 0, 1, 0, 0, 0, 1};
    // Sends one node that uses M_1, built from a single quad.
    const auto sendNode = [&](SessionHandle s, const wchar_t* id) {
        MaxBeginNode(s, id, kIdentity, true);
        MaxAddIndexTriangles(s, L"M_1", 4, q.positions.data(), q.normals.data(), q.uvs.data(), 6, q.indices.data(), 0);
        MaxEndNode(s);
    };

    SessionHandle first = connect();
    // Waiting right after connect lets the session reach its first processed-sync state, which is
    // when its document's scene is started afresh.
    ASSERT_EQ(waitWhileBusy(first), 0);
    Q7ResetMaterial(first, L"M_1");
    sendNode(first, L"KEPT");
    sendNode(first, L"DELETED-SINCE");
    ASSERT_EQ(Q7SendRaw(first), 0);
    ASSERT_EQ(waitWhileBusy(first), 0);
    // A further wait on the same session must not clear the scene again, so both nodes are still
    // present.
    EXPECT_EQ(waitWhileBusy(first), 0) << "its own later states change nothing";
    EXPECT_EQ(documentDump()["nodes"].size(), 2u);
    // Lights, path element names, the lights XML, a named scene, the camera and the metadata are
    // all sent from the first session, so that their survival can be checked after the second
    // session connects.
    Q7ClearLights(first);
    Q7ClearPathElementNames(first);
    Q7SetPathElementName(first, L"0", L"model.3dm");
    Q7AddLight(first, L"7d0c1c8e-0000-4000-8000-000000000001");
    EXPECT_EQ(Q7SendLights(first), 0);
    EXPECT_EQ(SendLightsDataXml(first, document().c_str(), L"<lights/>"), 0);
    AddScene(first, L"view-1", L"Front", camera, 45.0f);
    EXPECT_EQ(SendScenes(first, document().c_str()), 0);
    EXPECT_EQ(SendCameraTransformFov(first, camera, 5.0f), 0);
    Q7SetEntityStringProperty(first, 3, L"", L"dcc_version", L"Rhino");
    EXPECT_EQ(Q7SendMetaData(first), 0);

    // Another document, linked by the same client.
    SessionHandle other = CreateSession();
    // A second document linked by the same client gets its own node. It must survive the new
    // session on the first document.
    const std::wstring otherDocument = document("other.3dm");
    ASSERT_EQ(StartLinkQ7Render(otherDocument.c_str()), 0);
    SetModelFilePath(other, otherDocument.c_str());
    sendNode(other, L"OTHER");
    ASSERT_EQ(Q7SendRaw(other), 0);
    ASSERT_EQ(waitWhileBusy(other), 0);
    DestroySession(first);

    // The second session starts the first document afresh, so DELETED-SINCE is gone without a
    // deletion being sent, and the deletions list is empty.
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
    EXPECT_EQ(scene["lights"].size(), 1u) << scene["lights"].dump();
    EXPECT_EQ(scene["pathElementNames"], json({{"0", "model.3dm"}}));
    EXPECT_EQ(scene["lightsXml"]["xml"], "<lights/>");
    EXPECT_EQ(scene["scenes"]["list"].size(), 1u) << scene["scenes"].dump();
    EXPECT_EQ(scene["camera"]["fov"], 5.0f);
    EXPECT_EQ(scene["settings"]["scene"], json({{"scale", 1.0}, {"upAxis", 3}, {"flags", 0}}));
    EXPECT_EQ(scene["metadata"]["dcc_version"], "Rhino");
    EXPECT_EQ(scene["batches"], 2);

    // The full renderer dump lists every document, which is how the other document's node is
    // checked.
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
