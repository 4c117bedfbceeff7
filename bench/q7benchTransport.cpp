// q7bench-transport: indexed triangles through Q7Plugin to a real renderer process, from the first
// MaxBeginNode until the renderer reports it has applied the batch, against a plain memcpy of the
// same bytes in the same run. Also reports the memory each process added for the batch.
//
// memcpy is timed twice into one destination: "cold" the first pass (fresh pages, as any new copy
// of a batch), "warm" the second (memory bandwidth alone). The ratio uses the warm pass. Each size
// runs three times, each with a renderer of its own; the fastest times count (the machine may be
// shared), the cold memcpy is the first run's, the memory figures are the largest seen.
//
// Usage: q7bench-transport            (starts its own renderer from the folder of Q7Plugin)
// The last line reads "transport/memcpy at 1e7 triangles: R".
#include "Q7Plugin.h"
#include "Q7PluginTesting.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 1000;           // quads per grid row
constexpr int kRowsPerMesh = 50;         // 100 000 triangles per MaxAddIndexTriangles
constexpr int kMeshesPerNode = 10;       // like a bucket of objects
constexpr int kRepeats = 3;
constexpr int kTrianglesPerMesh = 2 * kColumns * kRowsPerMesh;

// One grid mesh, sent as often as the size needs.
struct GridMesh {
    int vertexCount = (kColumns + 1) * (kRowsPerMesh + 1);
    std::vector<float> positions, normals, uvs;
    std::vector<int> indices;

    GridMesh()
    {
        for (int r = 0; r <= kRowsPerMesh; ++r) {
            for (int c = 0; c <= kColumns; ++c) {
                positions.insert(positions.end(), {float(c), float(r), 0.0f});
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
                uvs.insert(uvs.end(), {float(c) / kColumns, -float(r) / kRowsPerMesh});
            }
        }
        for (int r = 0; r < kRowsPerMesh; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int a = r * (kColumns + 1) + c;
                const int b = a + kColumns + 1;
                indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
        }
    }
    size_t bytes() const
    {
        return (positions.size() + normals.size() + uvs.size()) * sizeof(float) + indices.size() * sizeof(int);
    }
};

uint64_t statusValue(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == key) {
            uint64_t kib = 0;
            in >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t len = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
    ::close(fd);
    return ntohs(address.sin_port);
}

uint64_t rendererMemory(const char* which)
{
    const auto info = q7plugin::testing::rendererRequest({{"request", "info"}});
    return info ? (*info)["memory"][which].get<uint64_t>() : 0;
}

struct Result {
    double transportSeconds = 0;
    double memcpySeconds = 0;
    double memcpyColdSeconds = 0;
    size_t bytes = 0;
    uint64_t pluginGrowth = 0;
    uint64_t rendererGrowth = 0;
};

Result run(int triangles, const GridMesh& mesh, const std::wstring& document)
{
    Result result;
    const int meshes = triangles / kTrianglesPerMesh;
    result.bytes = mesh.bytes() * static_cast<size_t>(meshes);

    // A fresh renderer for each size, so its peak memory belongs to this batch alone.
    if (const auto info = q7plugin::testing::rendererRequest({{"request", "info"}})) {
        q7plugin::testing::rendererRequest({{"request", "shutdown"}});
        ::waitpid((*info)["pid"].get<pid_t>(), nullptr, 0); // started by Q7Plugin in this process
    }
    int sync = 1;
    SetSyncMode(&sync);
    SessionHandle s = CreateSession();
    if (StartLinkQ7Render(document.c_str()) != 0 || Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino") != 0) {
        std::fprintf(stderr, "q7bench-transport: cannot reach the renderer\n");
        std::exit(1);
    }
    SetModelFilePath(s, document.c_str());
    const uint64_t rendererBefore = rendererMemory("residentBytes");
    const uint64_t pluginBefore = statusValue("VmRSS:");
    resetPeakMemory();

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto start = Clock::now();
    for (int m = 0; m < meshes; m += kMeshesPerNode) {
        const std::wstring id = L"NODE-" + std::to_wstring(m / kMeshesPerNode);
        MaxBeginNode(s, id.c_str(), identity, true);
        for (int k = m; k < std::min(meshes, m + kMeshesPerNode); ++k)
            MaxAddIndexTriangles(s, L"_0000", mesh.vertexCount, mesh.positions.data(), mesh.normals.data(), mesh.uvs.data(),
                                 static_cast<int>(mesh.indices.size()), mesh.indices.data(), 0);
        MaxEndNode(s);
    }
    Q7SendRaw(s);
    int code = Q7ProcessedSyncConnect(s);
    while (code == 10)
        code = Q7ProcessedSyncConnect(s);
    result.transportSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0) {
        std::fprintf(stderr, "q7bench-transport: the renderer answered %d\n", code);
        std::exit(1);
    }
    const uint64_t pluginPeak = statusValue("VmHWM:");
    result.pluginGrowth = pluginPeak > pluginBefore ? pluginPeak - pluginBefore : 0;
    const uint64_t rendererPeak = rendererMemory("peakBytes");
    result.rendererGrowth = rendererPeak > rendererBefore ? rendererPeak - rendererBefore : 0;
    DestroySession(s);

    // The same bytes, copied the same way: each mesh's arrays into one destination.
    std::unique_ptr<char[]> target(new char[result.bytes]);
    for (int pass = 0; pass < 2; ++pass) {
        const auto copyStart = Clock::now();
        char* at = target.get();
        for (int k = 0; k < meshes; ++k) {
            for (const auto* part : {&mesh.positions, &mesh.normals, &mesh.uvs}) {
                std::memcpy(at, part->data(), part->size() * sizeof(float));
                at += part->size() * sizeof(float);
            }
            std::memcpy(at, mesh.indices.data(), mesh.indices.size() * sizeof(int));
            at += mesh.indices.size() * sizeof(int);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - copyStart).count();
        (pass == 0 ? result.memcpyColdSeconds : result.memcpySeconds) = seconds;
    }
    volatile char sink = target[result.bytes / 2];
    (void)sink;
    return result;
}

} // namespace

int main()
{
    char scratch[] = "/tmp/q7bench-XXXXXX";
    if (!::mkdtemp(scratch))
        return 1;
    const std::filesystem::path dir = scratch;
    ::setenv("Q7_LOG_DIR", (dir / "logs").c_str(), 0);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 0);
    ::setenv("V7IREDUZ_DATA_DIR", (dir / "data").c_str(), 0);
    ::setenv("V7IREDUZ_IDLE_EXIT_S", "60", 0);
    ::setenv("Q7_RENDER_PORT", std::to_string(freePort()).c_str(), 0);
    const std::string docPath = (dir / "bench.3dm").string();
    const std::wstring document(docPath.begin(), docPath.end());

    const GridMesh mesh;
    std::printf("%-10s %12s %15s %12s %12s %7s %10s %15s %15s\n", "triangles", "bytes", "transport MB/s",
                "memcpy MB/s", "(cold MB/s)", "ratio", "(to cold)", "plugin +MB", "renderer +MB");
    double ratioAt1e7 = 0;
    for (const int triangles : {100'000, 1'000'000, 10'000'000}) {
        Result r = run(triangles, mesh, document);
        for (int repeat = 1; repeat < kRepeats; ++repeat) {
            const Result again = run(triangles, mesh, document);
            r.transportSeconds = std::min(r.transportSeconds, again.transportSeconds);
            r.memcpySeconds = std::min(r.memcpySeconds, again.memcpySeconds);
            r.pluginGrowth = std::max(r.pluginGrowth, again.pluginGrowth);
            r.rendererGrowth = std::max(r.rendererGrowth, again.rendererGrowth);
        }
        const double mb = static_cast<double>(r.bytes) / 1e6;
        const double ratio = r.memcpySeconds / r.transportSeconds;
        std::printf("%-10.0e %12zu %15.0f %12.0f %12.0f %7.3f %10.3f %7.0f (%.2fx) %7.0f (%.2fx)\n", double(triangles),
                    r.bytes, mb / r.transportSeconds, mb / r.memcpySeconds, mb / r.memcpyColdSeconds, ratio,
                    r.memcpyColdSeconds / r.transportSeconds, double(r.pluginGrowth) / 1e6,
                    double(r.pluginGrowth) / double(r.bytes), double(r.rendererGrowth) / 1e6,
                    double(r.rendererGrowth) / double(r.bytes));
        if (triangles == 10'000'000)
            ratioAt1e7 = ratio;
    }
    q7plugin::testing::rendererRequest({{"request", "shutdown"}});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("transport/memcpy at 1e7 triangles: %.3f\n", ratioAt1e7);
    return 0;
}
