// The call journal: every call with its order, thread, session, sync mode, arguments and result,
// in memory for tests in the process and as JSON lines for tests that run another process.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"
#include "ProcessRunner.h"
#include "ZipWriter.h"

#include <sstream>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using q7plugin::testing::JournalEntry;

namespace {

// Keeps journal order and picks only entries for this session number. Calls made without a
// session, recorded as session 0, are left out.
std::vector<JournalEntry> callsOf(uint64_t session)
{
    std::vector<JournalEntry> out;
    for (auto& e : q7plugin::testing::journal())
        if (e.session == session)
            out.push_back(e);
    return out;
}

} // namespace

using JournalTest = LinkedRendererTest;

TEST_F(JournalTest, RecordsEachCallWithItsArgumentsInCallOrder)
{
    // Calls are kept only while the journal is enabled; the last test shows that nothing is kept
    // by default.
    q7plugin::testing::setJournalEnabled(true);
    int exportMode = 0;
    SetSyncMode(&exportMode);
    SessionHandle s = CreateSession();
    // The journal records sessions by this number rather than by the handle.
    const uint64_t number = q7plugin::testing::sessionNumber(s);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int indices[3] = {0, 1, 2};
    // The non-ASCII node ID must appear in the JSON arguments as the same text.
    MaxBeginNode(s, L"节点-1", kIdentity, true);
    // Normals and UVs are passed as null and must be recorded as JSON null.
    MaxAddIndexTriangles(s, L"Brick_4f2a", 3, positions, nullptr, nullptr, 3, indices, 0);
    MaxEndNode(s);
    // The second MaxEndNode has no node to close, and it is recorded with its -1 result.
    MaxEndNode(s);

    const auto calls = callsOf(number);
    // Five entries: CreateSession, MaxBeginNode, MaxAddIndexTriangles and two MaxEndNode calls.
    // SetSyncMode is not among them because it belongs to session 0.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].function, "CreateSession");
    // CreateSession is filed under the session it made, and its result is that number.
    EXPECT_EQ(calls[0].result, static_cast<int>(number));
    EXPECT_EQ(calls[1].function, "MaxBeginNode");
    EXPECT_EQ(calls[1].args, json({{"nodeId", "节点-1"}, {"matrix", std::vector<float>(kIdentity, kIdentity + 16)}, {"flag", true}}));
    EXPECT_EQ(calls[1].syncMode, 0);
    // The thread is recorded as the kernel thread ID from gettid, so the test compares against the
    // same call.
    EXPECT_EQ(calls[1].thread, static_cast<long>(::gettid()));
    EXPECT_EQ(calls[2].args["indices"], json({0, 1, 2}));
    EXPECT_EQ(calls[2].args["normals"], nullptr);
    EXPECT_EQ(calls[3].result, 0);
    EXPECT_EQ(calls[4].result, -1) << "no node open";
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LT(calls[i - 1].order, calls[i].order);

    const auto all = q7plugin::testing::journal();
    // The whole journal begins with this test's SetSyncMode, so no entries from earlier tests
    // remain.
    EXPECT_EQ(all.front().function, "SetSyncMode");
    EXPECT_EQ(all.front().session, 0u);
}

TEST_F(JournalTest, KeepsCallOrderAcrossThreadsAndSummarisesLongArrays)
{
    q7plugin::testing::setJournalEnabled(true);
    SessionHandle a = CreateSession();
    SessionHandle b = CreateSession();
    long workerThread = 0;
    // b's calls come from a worker thread while a's come from this thread, so both threads write
    // into one journal at the same time.
    std::thread worker([&] {
        workerThread = static_cast<long>(::gettid());
        for (int i = 0; i < 50; ++i)
            Q7SetMaterialIntProperty(b, L"K", L"n", i);
    });
    for (int i = 0; i < 50; ++i)
        Q7SetMaterialIntProperty(a, L"K", L"n", i);
    worker.join();

    const auto onB = callsOf(q7plugin::testing::sessionNumber(b));
    // CreateSession plus 50 property calls, in the worker's order, carrying the values 0 to 49 and
    // the worker's thread ID.
    ASSERT_EQ(onB.size(), 51u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(onB[i + 1].args["value"], i);
        EXPECT_EQ(onB[i + 1].thread, workerThread);
    }
    const auto all = q7plugin::testing::journal();
    // order must rise strictly across both threads together.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].order, all[i].order);

    // The 5000 values are not written out. The entry holds their count and a 64-bit FNV-1a hash as
    // a 16-character string.
    std::vector<float> many(5000, 1.0f);
    Q7SetEntityFloatArrayProperty(a, 0, L"", L"transform", many.data(), 5000);
    const json values = q7plugin::testing::journal().back().args["values"];
    EXPECT_EQ(values["count"], 5000);
    EXPECT_EQ(values["fnv1a64"].get<std::string>().size(), 16u);
}

TEST_F(JournalTest, AnotherProcessWritesItsJournalAsJsonLines)
{
    const auto file = dir / "journal.jsonl";
    // The probe process gets the file path through Q7PLUGIN_JOURNAL and writes one JSON object per
    // line there.
    const ProcessResult r = runProcess(Q7PLUGIN_PROBE, {}, {{"Q7PLUGIN_JOURNAL", file.string()}}, {}, std::chrono::seconds(30));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(q7test::readFile(file));
    std::vector<json> calls;
    for (std::string line; std::getline(lines, line);)
        calls.push_back(json::parse(line));
    // The probe makes six calls. The third is MaxBeginNode in mode 0, on the session number that
    // the second call returned.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0]["function"], "SetSyncMode");
    EXPECT_EQ(calls[2]["function"], "MaxBeginNode");
    EXPECT_EQ(calls[2]["args"]["nodeId"], "Probe-节点");
    EXPECT_EQ(calls[2]["syncMode"], 0);
    EXPECT_EQ(calls[2]["session"], calls[1]["result"]);
    EXPECT_EQ(calls[5]["function"], "Q7GetCid");
    // The text argument of the last call is exactly what the probe printed, followed by a newline.
    EXPECT_EQ(calls[5]["args"]["text"].get<std::string>() + "\n", r.out);
}

TEST_F(JournalTest, NothingIsKeptWhileNoOneListens)
{
    // The journal was never enabled here, so these calls leave no entries.
    SessionHandle s = CreateSession();
    MaxDeleteNode(s, L"X");
    EXPECT_TRUE(q7plugin::testing::journal().empty());
}
