/*
 * Couples one watched renderer with one rhinohost session. The renderer is built first so the link
 * exists before the host starts, and the members are destroyed in reverse order. startSync and
 * stopSync each note the prompt count, send their command, then wait for one more prompt.
 */
#include "LinkedHost.h"

#include "BenchWorkspace.h"

LinkedHost::LinkedHost(const BenchWorkspace& workspace, const std::filesystem::path& document)
    : renderer_(workspace.folder() / "watch.3dm"), host_(workspace.plugIn(), document),
      name_(document.filename().string())
{
    // The first prompt means the document is open; the wait is bounded at 600 s.
    if (!host_.waitForPrompts(1, std::chrono::seconds(600)))
        throw BenchFailure("rhinohost did not open the document:\n" + host_.output());
}

LinkedHost::~LinkedHost()
{
    if (syncing_)
        stopSync();
}

std::chrono::steady_clock::time_point LinkedHost::startSync(uint64_t triangles)
{
    const size_t prompts = host_.prompts();
    host_.command("Q7TidelinkStart");
    // syncing_ is set before waiting, so the destructor still stops sync if startSync throws.
    syncing_ = true;
    // Given up once the host has finished the start and the scene has not changed for 20 s.
    const auto held = renderer_.waitFor(
        name_, [&](const RendererWatch::SceneTotals& s) { return s.triangles >= triangles; },
        [&](std::chrono::steady_clock::duration still) {
            // A stall counts only once the host has also finished the command, so a slow start is
            // not given up on early.
            return still > std::chrono::seconds(20) && host_.prompts() > prompts;
        },
        std::chrono::seconds(1800));
    if (!held)
        throw BenchFailure("the renderer never held the document's " + std::to_string(triangles) +
                           " triangles (does Q7TidelinkStart send the model?):\n" + host_.output());
    if (!host_.waitForPrompts(prompts + 1, std::chrono::seconds(600)))
        throw BenchFailure("rhinohost did not finish the start:\n" + host_.output());
    return *held;
}

void LinkedHost::stopSync()
{
    const size_t prompts = host_.prompts();
    host_.command("Q7TidelinkStop");
    syncing_ = false;
    host_.waitForPrompts(prompts + 1, std::chrono::seconds(60));
}

RendererWatch::SceneTotals LinkedHost::scene() const
{
    const auto totals = renderer_.scene(name_);
    if (!totals)
        throw BenchFailure("the renderer has no scene of " + name_);
    return *totals;
}
