// Sessions used from several threads at once: export sessions each on its own worker, and the
// sync session shared by the worker building nodes and the UI thread sending the camera.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"
#include "ZipWriter.h"
#include "q7wire/MeshFile.h"

#include <thread>

namespace {

const float kCorners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

} // namespace

// The parameter is the number of worker threads, and the suite below runs every test once with 1
// worker and once with 4.
class ThreadingTest : public LinkedRendererTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThreadingTest, ExportSessionsOnConcurrentWorkersWriteTheirOwnModels)
{
    const int workers = GetParam();
    int exportMode = 0;
    // exportMode is passed by address and stays alive until every worker has joined, so sessions
    // created inside the threads see the mode it holds.
    SetSyncMode(&exportMode);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        // The lambda captures dir, workers and kCorners by reference and w by value, so each
        // thread keeps its own index while the loop moves on.
        threads.emplace_back([&, w] {
            SessionHandle s = CreateSession();
            Q7SetMaterialVersion(s, 1);
            ExportStart(s);
            for (int n = 0; n < 200; ++n) {
                // The ids are unique across workers and nodes: worker 2's eighteenth node is
                // "W2-17".
                const std::wstring id = L"W" + std::to_wstring(w) + L"-" + std::to_wstring(n);
                MaxBeginNode(s, id.c_str(), kIdentity, true);
                MaxAddTriangles(s, L"_0000", 1, kCorners, kCorners, nullptr, 2);
                MaxEndNode(s);
            }
            ExportEnd(s);
            // Each worker saves to its own file, model-<w>.q7Mesh, so a node that ended up in
            // another worker's session would show up in the wrong file.
            SaveToFile(s, q7wire::wideFromUtf8((dir / ("model-" + std::to_string(w) + ".q7Mesh")).string()).c_str());
            DestroySession(s);
        });
    }
    for (auto& t : threads)
        t.join();
    for (int w = 0; w < workers; ++w) {
        const std::string bytes = q7test::readFile(dir / ("model-" + std::to_string(w) + ".q7Mesh"));
        const auto ops = q7wire::readMeshFile(bytes.data(), bytes.size());
        // Exactly 200 operations per file, one per node, and the last carries this worker's "-199"
        // id, so no node was lost, duplicated or taken from another session.
        ASSERT_EQ(ops.size(), 200u);
        EXPECT_EQ(std::get<q7wire::NodeOp>(ops[199]).id, "W" + std::to_string(w) + "-199");
    }
}

TEST_P(ThreadingTest, SyncSessionSharedByTheWorkerAndTheUiThread)
{
    const int workers = GetParam();
    startRenderer();
    SessionHandle s = connect();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int n = 0; n < 50; ++n) {
                const std::wstring id = L"B" + std::to_wstring(w) + L"-" + std::to_wstring(n);
                // One node per call sequence: the session's lock is per call, so the test keeps
                // each node's calls together as the batch policy's single worker does.
                static std::mutex nodeOrder;
                // Because it is static inside the lambda, this mutex is one object shared by every
                // worker thread; it orders the workers against each other but not against the UI
                // thread's camera calls below.
                std::lock_guard lock(nodeOrder);
                MaxBeginNode(s, id.c_str(), kIdentity, true);
                MaxAddTriangles(s, L"_0000", 1, kCorners, kCorners, nullptr, 2);
                MaxEndNode(s);
            }
        });
    }
    const float camera[9] = {0, 0, 10, 0, 0, -1, 0, 1, 0};
    for (int n = 0; n < 50; ++n) {
        // The UI thread runs these calls on the same session while the workers are still building
        // nodes; each round resets entity 0's property before setting the transform, and every
        // send must return 0.
        Q7ResetEntityProperty(s, 0, L"");
        Q7SetEntityFloatArrayProperty(s, 0, L"", L"transform", camera, 9);
        EXPECT_EQ(Q7SendCamera(s), 0);
    }
    for (auto& t : threads)
        t.join();
    // The raw send and the wait come only after all workers have joined, so the dump holds every
    // node: 4 workers give 200.
    ASSERT_EQ(Q7SendRaw(s), 0);
    ASSERT_EQ(waitWhileBusy(s), 0);
    const auto scene = documentDump();
    EXPECT_EQ(scene["nodes"].size(), static_cast<size_t>(50 * workers));
    // The camera was sent through entity 0's transform property, so the scene reports its kind as
    // "entity".
    EXPECT_EQ(scene["camera"]["kind"], "entity");
}

INSTANTIATE_TEST_SUITE_P(Workers, ThreadingTest, ::testing::Values(1, 4));
