// Process-wide calls and bad input: the client id, the log folder, the sync mode, unknown
// sessions and unusable arrays.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"
#include "ProcessRunner.h"
#include "ZipWriter.h"

#include <algorithm>
#include <fstream>

using ProcessCallsTest = LinkedRendererTest;

namespace {

// Runs the probe executable with XDG_CONFIG_HOME pointed at config and a 30 s limit, and returns
// the first line of its output. Each call is a new process, so only the stored file can carry the
// id from one run to the next.
std::string probeCid(const std::filesystem::path& config)
{
    const ProcessResult r = runProcess(Q7PLUGIN_PROBE, {}, {{"XDG_CONFIG_HOME", config.string()}}, {}, std::chrono::seconds(30));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
}

// Checks whether any captured log line contains the text as a substring.
bool loggedWith(const std::string& text)
{
    const auto lines = q7plugin::testing::logLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace

TEST_F(ProcessCallsTest, ClientIdIsMadeOnceAndKeptPerUser)
{
    const auto config = dir / "user-config";
    const std::string first = probeCid(config);
    ASSERT_EQ(first.size(), 32u);
    // The id is exactly 32 hexadecimal characters, all in lowercase.
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(probeCid(config), first);
    // The id is stored under the config folder at q7/cid, followed by a newline.
    EXPECT_EQ(q7test::readFile(config / "q7" / "cid"), first + "\n");
    // A different config folder, standing in for another user, gets its own id.
    EXPECT_NE(probeCid(dir / "other-user"), first);

    // Once the stored file holds something that is not an id, the next run makes a new id and
    // writes it back, and later runs keep that one.
    std::ofstream(config / "q7" / "cid") << "not an id";
    const std::string replaced = probeCid(config);
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(probeCid(config), replaced);

    char small[9];
    // A 9-byte buffer receives the first 8 characters plus a terminator. The return value is the
    // count written, 8, not the full length of 32.
    EXPECT_EQ(Q7GetCid(small, 9), 8);
    EXPECT_EQ(std::string(small).size(), 8u);
}

TEST_F(ProcessCallsTest, LogFolderIsMadeAndFitsTheBuffer)
{
    ::setenv("Q7_LOG_DIR", (dir / "журнал" / "logs").c_str(), 1);
    wchar_t buffer[1025] = {};
    // Passing 1024 for a 1025-wide zeroed buffer keeps a terminator in place even at full length.
    Q7GetLogDir(buffer, 1024);
    EXPECT_EQ(q7wire::utf8FromWide(buffer), (dir / "журнал" / "logs").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "журнал" / "logs"));
    wchar_t tiny[4] = {L'x', L'x', L'x', L'x'};
    // With room for 4, three characters are written, index 3 gets the terminator, and 3 is
    // returned.
    EXPECT_EQ(Q7GetLogDir(tiny, 4), 3);
    EXPECT_EQ(tiny[3], L'\0');

    ::unsetenv("Q7_LOG_DIR");
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // With Q7_LOG_DIR unset, the folder falls back to q7/logs under XDG_STATE_HOME.
    Q7GetLogDir(buffer, 1024);
    EXPECT_EQ(q7wire::utf8FromWide(buffer), (dir / "state" / "q7" / "logs").string());
}

TEST_F(ProcessCallsTest, SyncModeTakesOnlyZeroOrOne)
{
    int two = 2;
    // Any value other than 0 or 1, and a null pointer, are refused with -1.
    EXPECT_EQ(SetSyncMode(&two), -1);
    EXPECT_EQ(SetSyncMode(nullptr), -1);
    int zero = 0;
    EXPECT_EQ(SetSyncMode(&zero), 0);
    SessionHandle s = CreateSession();
    // The mode takes effect for sessions created after it is set, so this session starts in export
    // mode.
    EXPECT_EQ(ExportStart(s), 0) << "made in export mode";
}

TEST_F(ProcessCallsTest, UnknownOrDestroyedSessionsAreRefused)
{
    SessionHandle s = CreateSession();
    EXPECT_EQ(DestroySession(s), 0);
    // A handle that was already destroyed is unknown, so the second destroy and any later call on
    // it return -1. So does a handle value that was never issued, and each such case is logged as
    // "unknown session".
    EXPECT_EQ(DestroySession(s), -1);
    EXPECT_EQ(MaxBeginNode(s, L"N", kIdentity, true), -1);
    EXPECT_EQ(Q7ProcessedSyncConnect(reinterpret_cast<SessionHandle>(uintptr_t{424242})), -1);
    EXPECT_TRUE(loggedWith("unknown session"));
}

TEST_F(ProcessCallsTest, UnusableTrianglesAreSkippedWithAMessage)
{
    int zero = 0;
    SetSyncMode(&zero);
    SessionHandle s = CreateSession();
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int good[3] = {0, 1, 2};
    const int outside[3] = {0, 1, 3};
    const int negative[3] = {0, -1, 2};
    // Adding triangles before MaxBeginNode fails because no node is open.
    EXPECT_EQ(MaxAddIndexTriangles(s, L"K", 3, positions, nullptr, nullptr, 3, good, 0), -1) << "no node open";
    MaxBeginNode(s, L"N", kIdentity, true);
    struct Case {
        int vertices;
        const float* positions;
        int indexCount;
        const int* indices;
        const char* message;
    };
    // The cases cover index 3 and index -1 with 3 vertices, an index count of 2 that is not a
    // multiple of 3, a negative vertex count, and null positions or indices. Each is refused with
    // -1 and must log its message.
    const Case cases[] = {
        {3, positions, 3, outside, "outside the 3 vertices"},
        {3, positions, 3, negative, "outside the 3 vertices"},
        {3, positions, 2, good, "do not make triangles"},
        {-1, positions, 3, good, "do not make triangles"},
        {3, nullptr, 3, good, "do not make triangles"},
        {3, positions, 3, nullptr, "do not make triangles"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaxAddIndexTriangles(s, L"K", c.vertices, c.positions, nullptr, nullptr, c.indexCount, c.indices, 0), -1);
        EXPECT_TRUE(loggedWith(c.message)) << c.message;
    }
    EXPECT_EQ(MaxAddTriangles(s, L"K", 1, nullptr, nullptr, nullptr, 2), -1);
    // After all the refusals, the good arrays are still accepted. GetNodeStatics then counts one
    // mesh, which shows the refused calls added nothing.
    EXPECT_EQ(MaxAddIndexTriangles(s, L"K", 3, positions, nullptr, nullptr, 3, good, 0), 0);
    MaxEndNode(s);
    unsigned instances = 0, meshes = 0;
    GetNodeStatics(s, &instances, &meshes);
    EXPECT_EQ(meshes, 1u) << "only the good mesh";
}
