// q7bench-transport: indexed triangles through Q7Plugin to a real renderer process, against what
// loopback TCP itself allows for the same arrays, measured in the same run:
//
//   reused limit  the arrays over a plain loopback socket into one buffer that every batch reuses,
//                 warmed by a full batch (and 64 MB) first: the socket's ceiling.
//   fresh limit   the same into fresh memory, one block per mesh kept until the batch ends, each
//                 mesh's indices read once: the least work of a receiver that keeps the meshes.
//   first sync    Q7Plugin into a renderer that has just started, from the first MaxBeginNode
//                 until Q7ProcessedSyncConnect reports the batch applied.
//   re-sync       the same nodes sent again into that renderer, steady state: the fastest of the
//                 re-syncs after the first.
//   memcpy        the same bytes copied into one warm destination, as information.
//
// A first sync is compared with the fresh limit (the renderer has only new memory to put it in),
// a re-sync with the reused limit. Each size runs `--repeats` times, each with a renderer of its
// own; the fastest times count (the machine may be shared), the memory figures are the largest
// seen: the plug-in's peak growth during the syncs and the renderer's.
//
// Usage: q7bench-transport [--triangles N]... [--repeats K] [--resyncs M]
//        (starts its own renderer from the folder of Q7Plugin; default sizes 1e5, 1e6 and 1e7)
// The last two lines read "transport first sync/fresh limit at 1e7 triangles: R1" and
// "transport re-sync/reused limit at 1e7 triangles: R2" (for the largest size run).
#include "BenchSystem.h"
#include "Q7Plugin.h"
#include "Q7PluginTesting.h"
#include "q7wire/IndexRange.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 1000;     // quads per grid row
constexpr int kRowsPerMesh = 50;   // 100 000 triangles per MaxAddIndexTriangles
constexpr int kMeshesPerNode = 10; // like a bucket of objects
constexpr int kTrianglesPerMesh = 2 * kColumns * kRowsPerMesh;
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "q7bench-transport: %s\n", what.c_str());
    std::exit(1);
}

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
    size_t vertexBytes() const { return (positions.size() + normals.size() + uvs.size()) * sizeof(float); }
    size_t bytes() const { return vertexBytes() + indices.size() * sizeof(int); }
};

// ---------------------------------------------------------------------------------------------
// The limits: the arrays over a plain loopback connection, one small header and the four arrays
// per mesh, written with one sendmsg as Q7Plugin writes a mesh. The receiver is a thread that
// lives as long as the connection, blocked in recv between batches like the renderer's stream
// thread; it answers one byte once a batch is in, and another once it has let go of the batch.

struct BatchHeader {
    uint32_t kind; // 0: stop, 1: into the reused buffer, 2: into fresh memory
    uint32_t meshes;
};

struct MeshHeader {
    uint64_t bytes;
    uint32_t vertexCount;
    uint32_t indexCount;
};

void sendAll(int fd, std::vector<iovec> parts)
{
    size_t first = 0;
    while (first < parts.size()) {
        msghdr message{};
        message.msg_iov = parts.data() + first;
        message.msg_iovlen = parts.size() - first;
        ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0)
            fail(std::string("send: ") + std::strerror(errno));
        while (n > 0) {
            const size_t take = std::min(static_cast<size_t>(n), parts[first].iov_len);
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + take;
            parts[first].iov_len -= take;
            n -= static_cast<ssize_t>(take);
            if (parts[first].iov_len == 0)
                ++first;
        }
    }
}

void receiveAll(int fd, void* out, size_t size)
{
    auto* at = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::recv(fd, at, size, MSG_WAITALL);
        if (n <= 0)
            fail("receive: the connection ended early");
        at += n;
        size -= static_cast<size_t>(n);
    }
}

class LoopbackReceiver {
public:
    explicit LoopbackReceiver(size_t largestBatch) : buffer_(new char[largestBatch])
    {
        std::memset(buffer_.get(), 0, largestBatch);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len) != 0)
            fail("cannot listen on the loopback interface");
        sender_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(sender_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("cannot connect on the loopback interface");
        receiver_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackReceiver()
    {
        const BatchHeader stop{0, 0};
        sendAll(sender_, {{const_cast<BatchHeader*>(&stop), sizeof stop}});
        thread_.join();
        ::close(sender_);
        ::close(receiver_);
    }
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // One batch, from its first byte sent until the receiver has it all.
    double timeBatch(const GridMesh& mesh, int meshes, bool fresh)
    {
        BatchHeader batch{fresh ? 2u : 1u, static_cast<uint32_t>(meshes)};
        MeshHeader header{mesh.bytes(), static_cast<uint32_t>(mesh.vertexCount), static_cast<uint32_t>(mesh.indices.size())};
        const auto start = Clock::now();
        sendAll(sender_, {{&batch, sizeof batch}});
        for (int k = 0; k < meshes; ++k)
            sendAll(sender_, {{&header, sizeof header},
                              {const_cast<float*>(mesh.positions.data()), mesh.positions.size() * sizeof(float)},
                              {const_cast<float*>(mesh.normals.data()), mesh.normals.size() * sizeof(float)},
                              {const_cast<float*>(mesh.uvs.data()), mesh.uvs.size() * sizeof(float)},
                              {const_cast<int*>(mesh.indices.data()), mesh.indices.size() * sizeof(int)}});
        char answer = 0;
        receiveAll(sender_, &answer, 1); // everything is in
        const double seconds = secondsSince(start);
        receiveAll(sender_, &answer, 1); // and let go of again
        return seconds;
    }

private:
    void serve()
    {
        for (;;) {
            BatchHeader batch{};
            receiveAll(receiver_, &batch, sizeof batch);
            if (batch.kind == 0)
                return;
            std::vector<std::pair<void*, size_t>> blocks;
            if (batch.kind == 1)
                receiveReused(batch.meshes);
            else
                blocks = receiveFresh(batch.meshes);
            const char in = 'I';
            sendAll(receiver_, {{const_cast<char*>(&in), 1}});
            for (const auto& [block, bytes] : blocks)
                ::munmap(block, bytes);
            const char done = 'D';
            sendAll(receiver_, {{const_cast<char*>(&done), 1}});
        }
    }

    // Every mesh of a batch into one buffer, at the same place each batch.
    void receiveReused(uint32_t meshes)
    {
        size_t at = 0;
        for (uint32_t k = 0; k < meshes; ++k) {
            MeshHeader header{};
            receiveAll(receiver_, &header, sizeof header);
            receiveAll(receiver_, buffer_.get() + at, header.bytes);
            at += header.bytes;
        }
    }

    // Each mesh into a block of its own, its pages made just before the bytes arrive (the cheapest
    // way to get new memory), its indices checked once they are in, as the renderer checks them.
    std::vector<std::pair<void*, size_t>> receiveFresh(uint32_t meshes)
    {
        std::vector<std::pair<void*, size_t>> blocks;
        for (uint32_t k = 0; k < meshes; ++k) {
            MeshHeader header{};
            receiveAll(receiver_, &header, sizeof header);
            void* block = ::mmap(nullptr, header.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (block == MAP_FAILED)
                fail("out of memory");
            ::madvise(block, header.bytes, MADV_POPULATE_WRITE);
            receiveAll(receiver_, block, header.bytes);
            blocks.emplace_back(block, header.bytes);
            const auto* indices = reinterpret_cast<const int32_t*>(static_cast<char*>(block) + header.bytes) - header.indexCount;
            if (!q7wire::indicesBelow(indices, header.indexCount, header.vertexCount))
                fail("an index out of range arrived");
        }
        return blocks;
    }

    std::unique_ptr<char[]> buffer_;
    int sender_ = -1;
    int receiver_ = -1;
    std::thread thread_;
};

struct Limits {
    double reusedSeconds = 0;
    double freshSeconds = 0;
};

// The reused limit is the fastest of three batches after a warm-up of at least a full batch and
// 64 MB (the connection lives through the whole run, so the kernel has tuned its buffers as it
// has for the renderer's long-lived stream).
Limits measureLimits(LoopbackReceiver& loopback, const GridMesh& mesh, int meshes)
{
    Limits limits{HUGE_VAL, HUGE_VAL};
    const size_t batchBytes = mesh.bytes() * static_cast<size_t>(meshes);
    for (size_t warmed = 0; warmed < std::max<size_t>(batchBytes, 64'000'000); warmed += batchBytes)
        loopback.timeBatch(mesh, meshes, false);
    for (int pass = 0; pass < 3; ++pass)
        limits.reusedSeconds = std::min(limits.reusedSeconds, loopback.timeBatch(mesh, meshes, false));
    limits.freshSeconds = loopback.timeBatch(mesh, meshes, true);
    return limits;
}

// ---------------------------------------------------------------------------------------------
// Through Q7Plugin.

uint64_t rendererMemory(const char* which)
{
    const auto info = q7plugin::testing::rendererRequest({{"request", "info"}});
    return info ? (*info)["memory"][which].get<uint64_t>() : 0;
}

void stopRenderer()
{
    if (const auto info = q7plugin::testing::rendererRequest({{"request", "info"}})) {
        q7plugin::testing::rendererRequest({{"request", "shutdown"}});
        ::waitpid((*info)["pid"].get<pid_t>(), nullptr, 0); // started by Q7Plugin in this process
    }
}

// One batch of every node, until the renderer has applied it.
double syncOnce(SessionHandle s, const GridMesh& mesh, int meshes)
{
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
    if (code != 0)
        fail("the renderer answered " + std::to_string(code));
    return secondsSince(start);
}

struct Syncs {
    double firstSeconds = 0;
    double resyncSeconds = 0;
    uint64_t pluginGrowth = 0;
    uint64_t rendererGrowth = 0;
};

Syncs measureSyncs(const GridMesh& mesh, int meshes, int resyncs, const std::wstring& document)
{
    Syncs result;
    // A renderer of its own for each repeat: the first sync finds only new memory, and the peak
    // memory belongs to these batches alone.
    stopRenderer();
    int sync = 1;
    SetSyncMode(&sync);
    SessionHandle s = CreateSession();
    if (StartLinkQ7Render(document.c_str()) != 0 || Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino") != 0)
        fail("cannot reach the renderer");
    SetModelFilePath(s, document.c_str());
    const uint64_t rendererBefore = rendererMemory("residentBytes");
    const uint64_t pluginBefore = processStatusBytes(0, "VmRSS:");
    resetPeakMemory(0);

    result.firstSeconds = syncOnce(s, mesh, meshes);
    // The first re-sync finds no freed memory yet; the steady state begins after it.
    result.resyncSeconds = HUGE_VAL;
    for (int k = 0; k < resyncs; ++k) {
        const double seconds = syncOnce(s, mesh, meshes);
        if (k > 0 || resyncs == 1)
            result.resyncSeconds = std::min(result.resyncSeconds, seconds);
    }

    const uint64_t pluginPeak = processStatusBytes(0, "VmHWM:");
    result.pluginGrowth = pluginPeak > pluginBefore ? pluginPeak - pluginBefore : 0;
    const uint64_t rendererPeak = rendererMemory("peakBytes");
    result.rendererGrowth = rendererPeak > rendererBefore ? rendererPeak - rendererBefore : 0;
    DestroySession(s);
    return result;
}

// The same bytes copied into one warm destination, each mesh's arrays one after the other.
double measureMemcpy(const GridMesh& mesh, int meshes)
{
    const size_t bytes = mesh.bytes() * static_cast<size_t>(meshes);
    std::unique_ptr<char[]> target(new char[bytes]);
    double seconds = 0;
    for (int pass = 0; pass < 2; ++pass) { // the first pass makes the pages
        const auto start = Clock::now();
        char* at = target.get();
        for (int k = 0; k < meshes; ++k) {
            for (const auto* part : {&mesh.positions, &mesh.normals, &mesh.uvs}) {
                std::memcpy(at, part->data(), part->size() * sizeof(float));
                at += part->size() * sizeof(float);
            }
            std::memcpy(at, mesh.indices.data(), mesh.indices.size() * sizeof(int));
            at += mesh.indices.size() * sizeof(int);
        }
        seconds = secondsSince(start);
    }
    volatile char sink = target[bytes / 2];
    (void)sink;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
try {
    std::vector<int> sizes;
    int repeats = 3;
    int resyncs = 4;
    const auto count = [](const char* text, const char* option) { return static_cast<int>(countOption(text, option)); };
    parseBenchOptions(argc, argv, "usage: q7bench-transport [--triangles N]... [--repeats K] [--resyncs M]",
                      {BenchOption::value("--triangles",
                                          [&](const char* v) { sizes.push_back(std::max(kTrianglesPerMesh, count(v, "--triangles"))); }),
                       BenchOption::value("--repeats", [&](const char* v) { repeats = count(v, "--repeats"); }),
                       BenchOption::value("--resyncs", [&](const char* v) { resyncs = count(v, "--resyncs"); })});
    if (sizes.empty())
        sizes = {100'000, 1'000'000, 10'000'000};

    char scratch[] = "/tmp/q7bench-XXXXXX";
    if (!::mkdtemp(scratch))
        fail("cannot make a scratch folder");
    const std::filesystem::path dir = scratch;
    ::setenv("Q7_LOG_DIR", (dir / "logs").c_str(), 0);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 0);
    ::setenv("V7IREDUZ_DATA_DIR", (dir / "data").c_str(), 0);
    ::setenv("V7IREDUZ_IDLE_EXIT_S", "60", 0);
    ::setenv("Q7_RENDER_PORT", std::to_string(freePort()).c_str(), 0);
    const std::string docPath = (dir / "bench.3dm").string();
    const std::wstring document(docPath.begin(), docPath.end());

    const GridMesh mesh;
    LoopbackReceiver loopback(mesh.bytes() * static_cast<size_t>(*std::max_element(sizes.begin(), sizes.end()) / kTrianglesPerMesh));
    std::printf("%-9s %11s %10s %10s %10s %10s %10s %8s %8s %13s %13s\n", "triangles", "bytes", "reused", "fresh",
                "first", "re-sync", "memcpy", "first/", "re-sync/", "plugin", "renderer");
    std::printf("%-9s %11s %10s %10s %10s %10s %10s %8s %8s %13s %13s\n", "", "", "MB/s", "MB/s", "MB/s", "MB/s", "MB/s",
                "fresh", "reused", "+MB", "+MB");
    std::string label;
    double firstRatio = 0;
    double resyncRatio = 0;
    for (const int triangles : sizes) {
        const int meshes = triangles / kTrianglesPerMesh;
        Limits limits{HUGE_VAL, HUGE_VAL};
        Syncs syncs{HUGE_VAL, HUGE_VAL, 0, 0};
        double memcpySeconds = HUGE_VAL;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            const Limits l = measureLimits(loopback, mesh, meshes);
            const Syncs s = measureSyncs(mesh, meshes, resyncs, document);
            limits.reusedSeconds = std::min(limits.reusedSeconds, l.reusedSeconds);
            limits.freshSeconds = std::min(limits.freshSeconds, l.freshSeconds);
            syncs.firstSeconds = std::min(syncs.firstSeconds, s.firstSeconds);
            syncs.resyncSeconds = std::min(syncs.resyncSeconds, s.resyncSeconds);
            syncs.pluginGrowth = std::max(syncs.pluginGrowth, s.pluginGrowth);
            syncs.rendererGrowth = std::max(syncs.rendererGrowth, s.rendererGrowth);
            memcpySeconds = std::min(memcpySeconds, measureMemcpy(mesh, meshes));
        }
        const size_t bytes = mesh.bytes() * static_cast<size_t>(meshes);
        const double mb = static_cast<double>(bytes) / 1e6;
        label = sizeLabel(static_cast<uint64_t>(meshes) * kTrianglesPerMesh);
        firstRatio = limits.freshSeconds / syncs.firstSeconds;
        resyncRatio = limits.reusedSeconds / syncs.resyncSeconds;
        std::printf("%-9s %11zu %10.0f %10.0f %10.0f %10.0f %10.0f %8.3f %8.3f %5.0f (%.2fx) %5.0f (%.2fx)\n", label.c_str(),
                    bytes, mb / limits.reusedSeconds, mb / limits.freshSeconds, mb / syncs.firstSeconds,
                    mb / syncs.resyncSeconds, mb / memcpySeconds, firstRatio, resyncRatio, double(syncs.pluginGrowth) / 1e6,
                    double(syncs.pluginGrowth) / double(bytes), double(syncs.rendererGrowth) / 1e6,
                    double(syncs.rendererGrowth) / double(bytes));
        std::fflush(stdout);
    }
    stopRenderer();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("transport first sync/fresh limit at %s triangles: %.3f\n", label.c_str(), firstRatio);
    std::printf("transport re-sync/reused limit at %s triangles: %.3f\n", label.c_str(), resyncRatio);
    return 0;
} catch (const std::exception& e) {
    fail(e.what());
}
