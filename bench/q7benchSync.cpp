// q7bench-sync: the whole program sending a model. rhinohost loads the plug-in and opens a
// document; `Q7TidelinkStart` links it to a renderer that has just started and sends everything,
// timed from the command until the renderer's scene holds every triangle. Then the same payload
// (the same arrays, in nodes of 100 meshes as the plug-in's buckets) goes through Q7Plugin alone
// from this process, timed from the first MaxBeginNode until the renderer has applied it.
//
// Two shapes of the same triangles: 100 objects of 1e4 triangles, and 1e5 objects of 10. For each:
// the time, triangles per second, the host's peak memory growth during the sync (the plug-in's
// share of the host process; against the bytes sent and per object) and the renderer's.
// Each case runs `--repeats` times (3 by default) with fresh processes, the two in turns first;
// the fastest times count, and the median of each memory figure. The host's growth is given at
// its peak during the sync and as what it still holds once the sync is over.
//
// Usage: xvfb-run build/bin/q7bench-sync [--keep] [--triangles N] [--repeats K]   (rhinohost opens windows)
// The last two lines read "full sync/transport at 1e6 triangles in 1e5 objects: R" and "full
// sync/transport at 1e6 triangles: R", R = the transport's time ÷ the full sync's time for objects
// of 10 triangles and for 100 objects.
#include "BenchSystem.h"
#include "BenchWorkspace.h"
#include "GridDocument.h"
#include "LinkedHost.h"
#include "RendererWatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "q7bench-sync: %s\n", what.c_str());
    std::exit(1);
}

double secondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One object's arrays as the plug-in sends them.
struct GridArrays {
    std::vector<float> positions, normals, uvs;
    std::vector<int> indices;

    explicit GridArrays(const GridShape& shape)
    {
        for (int r = 0; r <= shape.rows; ++r) {
            for (int c = 0; c <= shape.columns; ++c) {
                positions.insert(positions.end(), {float(c), float(r), 0.0f});
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
                uvs.insert(uvs.end(), {float(c), -float(r)});
            }
        }
        for (int r = 0; r < shape.rows; ++r) {
            for (int c = 0; c < shape.columns; ++c) {
                const int a = r * (shape.columns + 1) + c;
                const int b = a + shape.columns + 1;
                indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
        }
    }
};

struct Case {
    size_t objects = 0;
    GridShape shape;
    uint64_t triangles() const { return objects * shape.triangles(); }
};

struct Figures {
    double seconds = HUGE_VAL;
    uint64_t bytes = 0;
    uint64_t pluginGrowth = 0;   // the host's peak during the sync
    uint64_t pluginRetained = 0; // what the host holds more once the sync is over
    uint64_t rendererGrowth = 0;
};

// The objects' arrays through Q7Plugin alone, a node per 100 meshes.
Figures transportOnly(const BenchWorkspace& workspace, const Case& c)
{
    Figures f;
    RendererWatch renderer(workspace.folder() / "transport.3dm");
    const uint64_t before = renderer.residentBytes();
    const GridArrays mesh(c.shape);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const SessionHandle s = renderer.session();
    const auto start = Clock::now();
    for (size_t first = 0; first < c.objects; first += 100) {
        const std::wstring id = first == 0 ? L"T" : L"T-" + std::to_wstring(first / 100);
        MaxBeginNode(s, id.c_str(), identity, true);
        for (size_t k = first; k < std::min(c.objects, first + 100); ++k)
            MaxAddIndexTriangles(s, L"_0000", static_cast<int>(c.shape.vertices()), mesh.positions.data(),
                                 mesh.normals.data(), mesh.uvs.data(), static_cast<int>(mesh.indices.size()),
                                 mesh.indices.data(), 0);
        MaxEndNode(s);
    }
    Q7SendRaw(s);
    if (!renderer.caughtUp())
        fail("the renderer did not apply the transport's batch");
    f.seconds = secondsBetween(start, Clock::now());
    const auto scene = renderer.scene("transport.3dm");
    if (!scene || scene->triangles != c.triangles())
        fail("the renderer holds another number of triangles than sent");
    f.bytes = scene->meshBytes;
    const uint64_t peak = renderer.peakBytes();
    f.rendererGrowth = peak > before ? peak - before : 0;
    return f;
}

// rhinohost opens the document and Q7TidelinkStart sends it.
Figures fullSync(const BenchWorkspace& workspace, const Case& c, const std::filesystem::path& document)
{
    Figures f;
    LinkedHost linked(workspace, document);
    HostProcess& host = linked.host();
    const uint64_t hostBefore = host.residentBytes();
    host.resetPeak();
    const uint64_t rendererBefore = linked.renderer().residentBytes();

    const auto start = Clock::now();
    f.seconds = secondsBetween(start, linked.startSync(c.triangles()));
    const uint64_t hostPeak = host.peakBytes();
    f.pluginGrowth = hostPeak > hostBefore ? hostPeak - hostBefore : 0;
    const uint64_t hostAfter = host.residentBytes();
    f.pluginRetained = hostAfter > hostBefore ? hostAfter - hostBefore : 0;
    const uint64_t rendererPeak = linked.renderer().peakBytes();
    f.rendererGrowth = rendererPeak > rendererBefore ? rendererPeak - rendererBefore : 0;
    const auto scene = linked.scene();
    if (scene.triangles != c.triangles())
        throw BenchFailure("the renderer holds " + std::to_string(scene.triangles) + " triangles, not " +
                           std::to_string(c.triangles()));
    f.bytes = scene.meshBytes;
    linked.stopSync();
    return f;
}

// The fastest time; the median of each memory figure, since a repeat now and then grows by what
// the user interface takes once (the wait dialog on a loaded machine, say).
Figures summarise(std::vector<Figures> runs)
{
    Figures f;
    for (const Figures& r : runs)
        f.seconds = std::min(f.seconds, r.seconds);
    f.bytes = runs.front().bytes;
    const auto median = [&](uint64_t Figures::*member) {
        std::sort(runs.begin(), runs.end(), [&](const Figures& a, const Figures& b) { return a.*member < b.*member; });
        return runs[runs.size() / 2].*member;
    };
    f.pluginGrowth = median(&Figures::pluginGrowth);
    f.pluginRetained = median(&Figures::pluginRetained);
    f.rendererGrowth = median(&Figures::rendererGrowth);
    return f;
}

} // namespace

int main(int argc, char** argv)
try {
    uint64_t triangles = 1'000'000;
    int repeats = 3;
    bool keep = false;
    parseBenchOptions(argc, argv, "usage: q7bench-sync [--triangles N] [--repeats K] [--keep]",
                      {BenchOption::flag("--keep", [&] { keep = true; }),
                       BenchOption::value("--triangles", [&](const char* v) { triangles = countOption(v, "--triangles"); }),
                       BenchOption::value("--repeats", [&](const char* v) {
                           repeats = static_cast<int>(countOption(v, "--repeats"));
                       })});
    if (!std::getenv("DISPLAY"))
        fail("rhinohost needs a display: run under xvfb-run");
    // 100 objects, and objects of 10 triangles (1e5 of them for 1e6 triangles).
    const std::vector<Case> cases = {{100, gridFor(triangles / 100)}, {std::max<uint64_t>(triangles / 10, 1), gridFor(10)}};

    BenchWorkspace workspace("q7bench-sync");
    if (keep) {
        workspace.keep();
        std::printf("scratch folder (kept): %s\n", workspace.folder().c_str());
    }
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    std::printf("%-8s %10s %11s | %9s %12s | %9s %12s | %6s | %21s | %8s | %14s\n", "objects", "triangles", "bytes",
                "sync s", "triangles/s", "alone s", "triangles/s", "ratio", "plug-in peak +MB", "kept MB", "renderer +MB");
    std::vector<double> ratios;
    for (const Case& c : cases) {
        const auto document = workspace.folder() / ("model-" + std::to_string(c.objects) + ".json");
        writeGridDocument(document, c.objects, c.shape);
        std::vector<Figures> syncs, alones;
        for (int r = 0; r < repeats; ++r) {
            // In turns which goes first: the first process to take memory after a while pays more
            // for its pages on a virtual machine.
            if (r % 2 == 0) {
                alones.push_back(transportOnly(workspace, c));
                syncs.push_back(fullSync(workspace, c, document));
            } else {
                syncs.push_back(fullSync(workspace, c, document));
                alones.push_back(transportOnly(workspace, c));
            }
        }
        const Figures sync = summarise(syncs);
        const Figures alone = summarise(alones);
        const double ratio = alone.seconds / sync.seconds;
        ratios.push_back(ratio);
        std::printf("%-8zu %10llu %11llu | %9.3f %12.3g | %9.3f %12.3g | %6.3f | %6.1f %5.3fx %5.0f B/o | %8.1f | %6.1f %5.2fx\n",
                    c.objects, static_cast<unsigned long long>(c.triangles()), static_cast<unsigned long long>(sync.bytes),
                    sync.seconds, double(c.triangles()) / sync.seconds, alone.seconds, double(c.triangles()) / alone.seconds,
                    ratio, double(sync.pluginGrowth) / 1e6, double(sync.pluginGrowth) / double(sync.bytes),
                    double(sync.pluginGrowth) / double(c.objects), double(sync.pluginRetained) / 1e6,
                    double(sync.rendererGrowth) / 1e6, double(sync.rendererGrowth) / double(sync.bytes));
        if (sync.bytes != alone.bytes)
            std::printf("  (the transport alone sent %llu bytes)\n", static_cast<unsigned long long>(alone.bytes));
        std::fflush(stdout);
    }
    const std::string label = sizeLabel(triangles);
    std::printf("full sync/transport at %s triangles in %s objects: %.3f\n", label.c_str(),
                sizeLabel(cases[1].objects).c_str(), ratios[1]);
    std::printf("full sync/transport at %s triangles: %.3f\n", label.c_str(), ratios[0]);
    return 0;
} catch (const std::exception& e) {
    fail(e.what());
}
