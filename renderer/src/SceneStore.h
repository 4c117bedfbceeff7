// Everything the renderer holds: its state, one scene per linked document, which documents are
// associated, how far each client session's batches were applied, project metadata and opened
// packages. Thread-safe: every connection thread goes through it.
#pragma once

#include "ProjectMetadataStore.h"
#include "RendererState.h"
#include "Scene.h"
#include "q7wire/SceneOps.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace v7ireduz {

class SceneStore {
public:
    SceneStore(RendererState state, ProjectMetadataStore metadata);

    RendererState state() const;
    // Throws std::invalid_argument for a bad key; closing associations breaks every current one.
    void setState(const nlohmann::json& values);
    // Blocks for good while the renderer is stalled.
    void waitWhileStalled();

    // Result codes of the link and of the stream's greeting.
    // `token`: the client linking; its stream may commit into the document from then on.
    int link(const std::string& token, const std::string& document);
    int streamGreeting() const;
    void streamOpened(const std::string& token);
    void streamClosed(const std::string& token);

    // 0 caught up, 4 rendering, 8 stream gone, 9 association broken, 10 still applying or busy.
    // Waits up to `wait` for the answer to stop being 10. The first status of a client's session
    // starts the document's scene afresh unless that session built it: a new sync session sends
    // the whole model again.
    int status(const std::string& token, uint64_t session, uint64_t seq, const std::string& document,
               std::chrono::milliseconds wait);
    // A committed batch: the commit's materials, then the operations. Runs on the stream's
    // connection thread. Dropped, with a log line, when the stream's client did not link the
    // commit's document.
    void applyBatch(const std::string& token, q7wire::Commit commit, std::vector<q7wire::Op> ops);

    // Requests about a linked document; 9 when it is not associated.
    int update(const std::string& document, const std::function<void(Scene&)>& change);
    std::optional<nlohmann::ordered_json> metadata(const std::string& document) const;
    int setMetadata(const std::string& document, nlohmann::ordered_json metadata);

    void addPackage(nlohmann::json package);
    nlohmann::json dump() const;
    // Per document: its node, mesh and triangle counts, the bytes of its mesh arrays and its
    // batches; cheap, for clients that wait for a scene to reach a state.
    nlohmann::json summary() const;

private:
    struct Client {
        int streams = 0;
        std::set<std::string> linked;
        std::map<uint64_t, uint64_t> applied;
        std::map<uint64_t, std::chrono::steady_clock::time_point> busyUntil;
        // Sessions that asked for their status.
        std::set<uint64_t> asked;
    };
    // A client's session: its token and its number.
    using SessionKey = std::pair<std::string, uint64_t>;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // guarded by mutex_
    RendererState state_;
    ProjectMetadataStore metadata_;
    std::map<std::string, Scene> scenes_;
    std::set<std::string> associated_;
    std::map<std::string, Client> clients_;
    // Per document, the session whose work its scene shows: the last to start it afresh or to
    // commit into it.
    std::map<std::string, SessionKey> owners_;
    std::vector<std::shared_ptr<const nlohmann::json>> packages_;
};

} // namespace v7ireduz
