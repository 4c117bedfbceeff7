/*
 * Turns one decoded control request into one JSON reply. The method is chosen by the "request"
 * member, and most requests call the shared SceneStore once, wrapping its result code as {"code":
 * n}. Missing or mistyped members, and kept values that nest too deeply, raise json or
 * invalid_argument exceptions during dispatch; these become -1 replies naming the request. A
 * shutdown request only sets a flag; the reply goes back first, and acting on it is left to
 * whoever reads shutdownRequested.
 */
#include "ControlRequests.h"

#include "MemoryUsage.h"
#include "PackageReader.h"
#include "StoredValue.h"
#include "common/fmtExternTemplates.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

namespace v7ireduz {

namespace {

nlohmann::json failure(const std::string& message)
{
    // -1 marks a failure, and "error" carries the text to show.
    return {{"code", -1}, {"error", message}};
}

nlohmann::json code(int value)
{
    return {{"code", value}};
}

// A member of the request that the renderer keeps; refused when it nests deeper than what the
// renderer can write back and read again.
const nlohmann::json& kept(const nlohmann::json& request, const char* member)
{
    // A missing member makes at() throw a json exception, and too deep a nesting throws
    // invalid_argument. answer turns both into a "bad request" reply.
    const nlohmann::json& value = request.at(member);
    if (nestingDepth(value) > kMaxStoredNesting)
        throw std::invalid_argument(fmt::format("\"{}\" nests deeper than {} levels", member, kMaxStoredNesting));
    return value;
}

} // namespace

nlohmann::json ControlRequests::answer(const nlohmann::json& request)
{
    const std::string name = request.value("request", std::string());
    const std::string document = request.value("document", std::string());
    try {
        if (name == "link")
            return code(store_.link(token_, document));
        // waitMs is clamped to 0 through 1000 ms. For example, 5000 waits 1000, -3 waits 0, and a
        // missing value waits 0. "session" and "seq" are both required.
        if (name == "status")
            return code(store_.status(token_, request.at("session").get<uint64_t>(), request.at("seq").get<uint64_t>(), document,
                                      std::chrono::milliseconds(std::clamp<int64_t>(request.value("waitMs", 0), 0, 1000))));
        if (name == "metadata.get") {
            const auto metadata = store_.metadata(document);
            // The store keeps metadata as ordered_json, so it passes through text to become plain
            // json. A document without metadata still answers code 0, with a null "metadata".
            return {{"code", 0}, {"metadata", metadata ? nlohmann::json::parse(metadata->dump()) : nlohmann::json(nullptr)}};
        }
        if (name == "metadata.set")
            return code(store_.setMetadata(document, nlohmann::ordered_json::parse(kept(request, "metadata").dump())));
        if (name == "settings")
            return code(store_.update(document, [&](Scene& s) { s.setSettings(kept(request, "settings")); }));
        if (name == "camera")
            return code(store_.update(document, [&](Scene& s) { s.setCamera(kept(request, "camera")); }));
        if (name == "lights")
            return code(store_.update(document, [&](Scene& s) { s.setLights(kept(request, "lights"), kept(request, "pathElementNames")); }));
        if (name == "lightsXml")
            return code(store_.update(document, [&](Scene& s) {
                // "path" and "xml" must both be strings; they get no nesting check, since a string
                // has no depth.
                s.setLightsXml(request.at("path").get<std::string>(), request.at("xml").get<std::string>());
            }));
        if (name == "scenes")
            return code(store_.update(document, [&](Scene& s) { s.setScenes(request.at("path").get<std::string>(), kept(request, "scenes")); }));
        if (name == "summary")
            return {{"code", 0}, {"scenes", store_.summary()}};
        if (name == "dump")
            return {{"code", 0}, {"dump", store_.dump()}};
        if (name == "set") {
            // The state is changed before the values are logged, so a rejected change throws
            // before anything is logged.
            store_.setState(request.at("values"));
            spdlog::info("state changed: {}", request.at("values").dump());
            return code(0);
        }
        if (name == "open") {
            const std::string path = request.at("path").get<std::string>();
            try {
                // Only a PackageError from reading becomes a failure reply carrying its own
                // message. Json exceptions reach the outer handlers, and others leave answer.
                store_.addPackage(PackageReader::read(path));
                spdlog::info("opened package {}", path);
                return code(0);
            } catch (const PackageError& e) {
                spdlog::error("package rejected: {}", e.what());
                return failure(e.what());
            }
        }
        if (name == "info") {
            const MemoryUsage memory = MemoryUsage::current();
            // pid, the store's current state and both memory figures in bytes come back together
            // in one reply.
            return {{"code", 0},
                    {"pid", ::getpid()},
                    {"state", store_.state().toJson()},
                    {"memory", {{"residentBytes", memory.residentBytes}, {"peakBytes", memory.peakBytes}}}};
        }
        if (name == "shutdown") {
            shutdown_ = true;
            return code(0);
        }
        // A request without a "request" member has an empty name and ends here, as unknown request
        // "".
        return failure(fmt::format("unknown request \"{}\"", name));
    } catch (const nlohmann::json::exception& e) {
        // Covers missing members (at) and wrong types (get), so a malformed request is answered
        // instead of ending the connection.
        return failure(fmt::format("bad request \"{}\": {}", name, e.what()));
    } catch (const std::invalid_argument& e) {
        return failure(fmt::format("bad request \"{}\": {}", name, e.what()));
    }
}

} // namespace v7ireduz
