// q7bench-edit: how long an edit takes to reach the renderer, the whole program running.
// rhinohost loads the plug-in and opens a document of N objects (10 triangles each);
// `Q7TidelinkStart` sends it whole. Then, one command per idle turn: one object (a seeded random
// pick, named by its id as a script names it) is moved, timed from the command until the renderer
// has applied the batch it caused (the scene's batch count moves on); the next edit waits until
// the host is idle again. The first `--warm-up` edits (5 by default) go untimed: they pay once for
// what the whole send left behind. The next `--edits` are timed.
// Reports the median, the 95th percentile and the slowest timed edit for each document size.
//
// Usage: xvfb-run build/bin/q7bench-edit [--keep] [--objects N]... [--edits K] [--warm-up W]
// (rhinohost opens windows). Default sizes 1e3, 1e4 and 1e5 objects, 50 edits. The last line reads
// "edit latency p95 1e5/1e3 objects: R" (for the largest and the smallest size run).
#include "BenchSystem.h"
#include "BenchWorkspace.h"
#include "GridDocument.h"
#include "LinkedHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kTrianglesPerObject = 10;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "q7bench-edit: %s\n", what.c_str());
    std::exit(1);
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    // The nearest rank: the smallest value with at least q of the values at or below it.
    const size_t rank = static_cast<size_t>(std::ceil(q * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

struct Latencies {
    double median = 0;
    double p95 = 0;
    double slowest = 0;
};

Latencies measure(const BenchWorkspace& workspace, size_t objects, int edits, int warmUp)
{
    const auto document = workspace.folder() / ("edit-" + std::to_string(objects) + ".json");
    writeGridDocument(document, objects, gridFor(kTrianglesPerObject));
    const uint64_t triangles = objects * kTrianglesPerObject;

    LinkedHost linked(workspace, document);
    linked.startSync(triangles);
    HostProcess& host = linked.host();

    std::mt19937 pick(7);
    std::uniform_int_distribution<size_t> anyObject(0, objects - 1);
    std::vector<double> milliseconds;
    for (int k = 0; k < warmUp + edits; ++k) {
        const uint64_t batches = linked.scene().batches;
        const size_t prompts = host.prompts();
        const auto start = Clock::now();
        host.command("Move " + gridObjectId(anyObject(pick)) + " 0 0 " + std::to_string(k % 2 ? -10 : 10));
        const auto applied = linked.renderer().waitFor(
            linked.sceneName(), [&](const RendererWatch::SceneTotals& s) { return s.batches > batches; },
            [&](Clock::duration still) { return still > std::chrono::seconds(20) && host.prompts() > prompts; },
            std::chrono::seconds(120));
        if (!applied)
            throw BenchFailure("edit " + std::to_string(k + 1) + " never reached the renderer:\n" + host.output());
        if (k >= warmUp)
            milliseconds.push_back(std::chrono::duration<double, std::milli>(*applied - start).count());
        if (!host.waitForPrompts(prompts + 1, std::chrono::seconds(60)))
            throw BenchFailure("rhinohost did not finish edit " + std::to_string(k + 1) + ":\n" + host.output());
    }
    const auto scene = linked.scene();
    if (scene.triangles != triangles)
        throw BenchFailure("after the edits the renderer holds " + std::to_string(scene.triangles) +
                           " triangles, not " + std::to_string(triangles));
    linked.stopSync();
    return {quantile(milliseconds, 0.5), quantile(milliseconds, 0.95), quantile(milliseconds, 1.0)};
}

} // namespace

int main(int argc, char** argv)
try {
    std::vector<size_t> sizes;
    int edits = 50;
    int warmUp = 5;
    bool keep = false;
    parseBenchOptions(
        argc, argv, "usage: q7bench-edit [--objects N]... [--edits K] [--warm-up W] [--keep]",
        {BenchOption::flag("--keep", [&] { keep = true; }),
         BenchOption::value("--objects", [&](const char* v) { sizes.push_back(countOption(v, "--objects", 1, 1e7)); }),
         BenchOption::value("--edits", [&](const char* v) { edits = static_cast<int>(countOption(v, "--edits", 1, 1e7)); }),
         BenchOption::value("--warm-up",
                            [&](const char* v) { warmUp = static_cast<int>(countOption(v, "--warm-up", 0, 1e7)); })});
    if (sizes.empty())
        sizes = {1'000, 10'000, 100'000};
    if (!std::getenv("DISPLAY"))
        fail("rhinohost needs a display: run under xvfb-run");

    BenchWorkspace workspace("q7bench-edit");
    if (keep) {
        workspace.keep();
        std::printf("scratch folder (kept): %s\n", workspace.folder().c_str());
    }
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    std::printf("%d untimed edits first for each size\n", warmUp);
    std::printf("%-8s %6s %11s %11s %11s\n", "objects", "edits", "median ms", "p95 ms", "slowest ms");
    std::vector<Latencies> results;
    for (const size_t objects : sizes) {
        results.push_back(measure(workspace, objects, edits, warmUp));
        std::printf("%-8s %6d %11.1f %11.1f %11.1f\n", sizeLabel(objects).c_str(), edits, results.back().median,
                    results.back().p95, results.back().slowest);
        std::fflush(stdout);
    }
    const auto largest = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
    const auto smallest = std::min_element(sizes.begin(), sizes.end()) - sizes.begin();
    std::printf("edit latency p95 %s/%s objects: %.3f\n", sizeLabel(sizes[largest]).c_str(),
                sizeLabel(sizes[smallest]).c_str(), results[largest].p95 / results[smallest].p95);
    return 0;
} catch (const std::exception& e) {
    fail(e.what());
}
