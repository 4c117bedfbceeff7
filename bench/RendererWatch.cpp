/*
 * Reaches the renderer in two ways. Q7Plugin's link and session are used for syncing, and
 * rendererRequest JSON requests are used for scene summaries, memory and shutdown.
 */
#include "RendererWatch.h"

#include "Q7PluginTesting.h"

#include <stdexcept>
#include <sys/wait.h>
#include <thread>

RendererWatch::RendererWatch(const std::filesystem::path& linkDocument)
{
    int sync = 1;
    SetSyncMode(&sync);
    session_ = CreateSession();
    const std::wstring document = linkDocument.wstring();
    // A nonzero result from either call throws. The model path is set on the session only after
    // both calls succeed.
    if (StartLinkQ7Render(document.c_str()) != 0 || Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino") != 0)
        throw std::runtime_error("cannot reach the renderer (is build/bin/v7ireduz built?)");
    SetModelFilePath(session_, document.c_str());
}

RendererWatch::~RendererWatch()
{
    DestroySession(session_);
    // Shutdown is requested only when the renderer answers info; the pid from that answer is then
    // waited for.
    if (const auto info = q7plugin::testing::rendererRequest({{"request", "info"}})) {
        q7plugin::testing::rendererRequest({{"request", "shutdown"}});
        ::waitpid((*info)["pid"].get<pid_t>(), nullptr, 0); // started by Q7Plugin in this process
    }
}

std::optional<RendererWatch::SceneTotals> RendererWatch::scene(const std::string& fileName) const
{
    const auto summary = q7plugin::testing::rendererRequest({{"request", "summary"}});
    if (!summary)
        throw std::runtime_error("the renderer does not answer");
    for (const auto& s : (*summary)["scenes"]) {
        const std::string document = s["document"];
        // Matches on the end of the document path, so "edit-1000.json" finds ".../edit-1000.json".
        // The first matching scene wins.
        if (document.size() >= fileName.size() && document.compare(document.size() - fileName.size(), fileName.size(), fileName) == 0)
            return SceneTotals{s["nodes"], s["meshes"], s["triangles"], s["meshBytes"], s["batches"]};
    }
    return std::nullopt;
}

void RendererWatch::pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool RendererWatch::caughtUp() const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int code = Q7ProcessedSyncConnect(session_);
    // Retries while the call returns 10, for at most 120 s. Only a result of 0 counts as caught
    // up.
    while (code == 10 && std::chrono::steady_clock::now() < deadline)
        code = Q7ProcessedSyncConnect(session_);
    return code == 0;
}

uint64_t RendererWatch::memory(const char* which) const
{
    const auto info = q7plugin::testing::rendererRequest({{"request", "info"}});
    // Returns 0 when the renderer does not answer.
    return info ? (*info)["memory"][which].get<uint64_t>() : 0;
}
