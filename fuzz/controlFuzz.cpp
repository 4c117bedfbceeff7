// The renderer's control requests: a request frame's payload read as the server reads it, then
// answered. Every answer carries a code; a request the renderer cannot take is answered with an
// error, never with an exception or a crash.
#include "ControlRequests.h"
#include "FuzzFolder.h"
#include "ProjectMetadataStore.h"
#include "RendererState.h"
#include "SceneStore.h"

#include "q7wire/Frames.h"
#include "q7wire/MemorySource.h"
#include "q7wire/WireError.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <spdlog/spdlog.h>

namespace {

v7ireduz::SceneStore& store()
{
    static v7ireduz::SceneStore* s = [] {
        spdlog::set_level(spdlog::level::off);
        auto* created =
            new v7ireduz::SceneStore(v7ireduz::RendererState{}, v7ireduz::ProjectMetadataStore(fuzzFolder("control")));
        // One linked document, so that the requests about a document reach its scene.
        v7ireduz::ControlRequests(*created, "fuzz").answer({{"request", "link"}, {"document", "/models/a.3dm"}});
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    q7wire::MemorySource source(data, size);
    nlohmann::json request;
    try {
        request = q7wire::readJsonPayload(source, {q7wire::FrameType::Request, size});
    } catch (const q7wire::WireError&) {
        return 0;
    }
    // The server drops a connection whose request has a "request" or "document" that is not a
    // text before it asks for an answer.
    for (const char* field : {"request", "document"})
        if (const auto found = request.find(field); found != request.end() && !found->is_string())
            return 0;
    // Requests that stop the renderer, change its state (a stall blocks for good by design), open
    // files from disk or wait are left out: they do what they are asked.
    const auto name = request.find("request");
    if (name != request.end() && name->is_string()) {
        const auto& n = name->get_ref<const std::string&>();
        if (n == "set" || n == "shutdown" || n == "open" || n == "status")
            return 0;
    }
    v7ireduz::ControlRequests requests(store(), "fuzz");
    const nlohmann::json reply = requests.answer(request);
    if (!reply.contains("code"))
        std::abort();
    return 0;
}
