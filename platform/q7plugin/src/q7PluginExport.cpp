// Export calls of Q7Plugin.h: one model per ExportStart/ExportEnd frame, written as "1.q7Mesh"
// and "q7material.xml" (docs/q7plugin.md, "Model files").
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"
#include "q7wire/WideText.h"

using namespace q7plugin;
using nlohmann::json;

namespace {

// Returns false for a sync session after logging it. Each export call checks this first and
// answers kInvalidCall, so a sync session's export state is never touched.
bool requireExport(const Session& session, const char* function)
{
    if (!session.exportMode())
        logError("{}: session {} is a sync session (created while the sync mode was 1)", function, session.id());
    return session.exportMode();
}

// Rejects a null or empty path before converting it. The wide path becomes UTF-8 text and then a
// std::filesystem::path. A std::exception thrown by `write` is logged with its message and turned
// into kInvalidCall; success is 0.
template <typename Write>
int writeFile(const char* function, const wchar_t* path, Write&& write)
{
    if (!path || !*path) {
        logError("{}: no path", function);
        return kInvalidCall;
    }
    const std::string file = q7wire::utf8FromWide(path);
    try {
        write(std::filesystem::path(file));
        return 0;
    } catch (const std::exception& e) {
        logError("{}: {}", function, e.what());
        return kInvalidCall;
    }
}

} // namespace

Q7PLUGIN_API int ExportStart(SessionHandle s)
{
    return sessionCall("ExportStart", s, [] { return json::object(); }, [](Session& session) {
        // The journal payload is empty. The session's own exportStart result is passed back to the
        // caller unchanged.
        return requireExport(session, "ExportStart") ? session.exportStart() : kInvalidCall;
    });
}

Q7PLUGIN_API int ExportEnd(SessionHandle s)
{
    return sessionCall("ExportEnd", s, [] { return json::object(); }, [](Session& session) {
        return requireExport(session, "ExportEnd") ? session.exportEnd() : kInvalidCall;
    });
}

Q7PLUGIN_API int SaveToFile(SessionHandle s, const wchar_t* path)
{
    return sessionCall("SaveToFile", s, [&] { return json{{"path", journalText(path)}}; }, [&](Session& session) {
        if (!requireExport(session, "SaveToFile"))
            return kInvalidCall;
        // An open node only draws a warning. The ops already recorded are still written, without
        // that node.
        if (session.nodeOpen())
            logWarning("SaveToFile: session {} has an open node; it is not written", session.id());
        return writeFile("SaveToFile", path, [&](const std::filesystem::path& file) { q7wire::writeMeshFile(file, session.ops()); });
    });
}

Q7PLUGIN_API int Q7SaveMaterialToFile(SessionHandle s, const wchar_t* path)
{
    return sessionCall("Q7SaveMaterialToFile", s, [&] { return json{{"path", journalText(path)}}; }, [&](Session& session) {
        if (!requireExport(session, "Q7SaveMaterialToFile"))
            return kInvalidCall;
        // Writes the session's whole material state, as collected by the material calls, to the
        // given path.
        return writeFile("Q7SaveMaterialToFile", path,
                         [&](const std::filesystem::path& file) { q7wire::writeMaterialFile(file, session.materialFile()); });
    });
}
