/*
 * Holds all renderer state behind one mutex and one condition variable: every method locks mutex_,
 * and each one that changes what a waiting status call checks (state, stream counts, applied
 * batches) notifies changed_. Linking a document creates its scene and adds it both to associated_
 * and to the client's linked set, and batches reach the scene only when both hold. status ties
 * these together: it waits until a session's batches reach the asked sequence and any busy time
 * has passed, and it restarts a document's scene when a new session first asks. dump copies under
 * the lock and builds its text outside it.
 */
#include "SceneStore.h"

#include "common/fmtExternTemplates.h"

#include <spdlog/spdlog.h>

namespace v7ireduz {

SceneStore::SceneStore(RendererState state, ProjectMetadataStore metadata)
    : state_(std::move(state)), metadata_(std::move(metadata))
{
}

RendererState SceneStore::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

// The values are applied to a copy, so when apply throws, state_ stays as it was; the notify wakes
// waiting status calls, which then answer 9 for every document whose association was just cleared.
void SceneStore::setState(const nlohmann::json& values)
{
    std::lock_guard lock(mutex_);
    RendererState next = state_;
    next.apply(values);
    if (next.unlink && !associated_.empty()) {
        spdlog::info("model associations closed for {} document(s)", associated_.size());
        associated_.clear();
    }
    state_ = std::move(next);
    changed_.notify_all();
}

// The predicate is checked again after every wake-up, so spurious wake-ups are harmless, and a
// renderer that is not stalled returns at once.
void SceneStore::waitWhileStalled()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !state_.stall; });
}

// The checks run in this order and the first that matches wins: a renderer that is both updating
// and rendering answers 5, and one that is not yet past readyAt answers 2 whatever else holds.
int SceneStore::link(const std::string& token, const std::string& document)
{
    std::lock_guard lock(mutex_);
    if (std::chrono::steady_clock::now() < state_.readyAt)
        return 2;
    if (state_.updating)
        return 5;
    if (state_.rendering)
        return 4;
    if (state_.refuseLinks)
        return 6;
    if (state_.unlink)
        return 9;
    // try_emplace leaves an existing scene untouched, so linking a document again keeps what it
    // already shows; scenes also outlive an unlink, because setState clears only associated_.
    scenes_.try_emplace(document);
    associated_.insert(document);
    clients_[token].linked.insert(document);
    spdlog::info("linked \"{}\"", document);
    return 0;
}

int SceneStore::streamGreeting() const
{
    std::lock_guard lock(mutex_);
    if (state_.updating)
        return 5;
    if (state_.rendering)
        return 4;
    return 0;
}

// status answers 8 while this count is zero or below; the notify lets a status already waiting see
// the change.
void SceneStore::streamOpened(const std::string& token)
{
    std::lock_guard lock(mutex_);
    ++clients_[token].streams;
    changed_.notify_all();
}

void SceneStore::streamClosed(const std::string& token)
{
    std::lock_guard lock(mutex_);
    --clients_[token].streams;
    changed_.notify_all();
}

// Example: with applied[session] = 7, asking for seq 5 is caught up, and so is seq 0; asking for
// seq 9 waits for applyBatch to notify or for the deadline. Each wake rechecks association and
// streams first, so an unlink or a closed stream ends the wait with 9 or 8.
int SceneStore::status(const std::string& token, uint64_t session, uint64_t seq, const std::string& document,
                       std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!associated_.count(document))
            return 9;
        const auto client = clients_.find(token);
        if (client == clients_.end() || client->second.streams <= 0)
            return 8;
        // insert succeeds only on the first status of a session, so the scene is restarted at most
        // once per session, and not at all when that session already owns the document.
        if (client->second.asked.insert(session).second) {
            // What an earlier session built (objects deleted or hidden since among it) must not
            // stay beside what this one sends.
            SessionKey key{token, session};
            if (owners_[document] != key) {
                scenes_[document].startAfresh();
                owners_[document] = std::move(key);
                spdlog::info("session {} starts \"{}\" afresh", session, document);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        const auto applied = client->second.applied.find(session);
        const bool caughtUp = seq == 0 || (applied != client->second.applied.end() && applied->second >= seq);
        const auto busy = client->second.busyUntil.find(session);
        const bool busyNow = busy != client->second.busyUntil.end() && now < busy->second;
        if (caughtUp && !busyNow)
            return state_.rendering ? 4 : 0;
        if (now >= deadline)
            return 10;
        // When caught up and only busy, it wakes when the busy time ends; otherwise the full
        // deadline suffices, since a new batch notifies.
        const auto until = busyNow && caughtUp ? std::min(deadline, busy->second) : deadline;
        changed_.wait_until(lock, until);
    }
}

// The applied sequence is recorded even for a dropped batch; otherwise status would keep answering
// 10 for it until its deadline.
void SceneStore::applyBatch(const std::string& token, q7wire::Commit commit, std::vector<q7wire::Op> ops)
{
    std::lock_guard lock(mutex_);
    Client& client = clients_[token];
    if (!associated_.count(commit.document)) {
        spdlog::warn("batch {} of session {} for \"{}\" dropped: the document is not linked", commit.seq, commit.session,
                     commit.document);
    } else if (!client.linked.count(commit.document)) {
        spdlog::warn("batch {} of session {} for \"{}\" dropped: the stream's client did not link that document", commit.seq,
                     commit.session, commit.document);
    } else {
        // Owning the document here keeps the first status of this session from restarting a scene
        // that it has already filled.
        owners_[commit.document] = {token, commit.session};
        scenes_[commit.document].apply(std::move(commit.materials), std::move(ops));
    }
    client.applied[commit.session] = commit.seq;
    // With busyMs above zero, each commit holds the session's status at 10 for that long.
    if (state_.busyMs > 0)
        client.busyUntil[commit.session] = std::chrono::steady_clock::now() + std::chrono::milliseconds(state_.busyMs);
    changed_.notify_all();
}

// change runs while mutex_ is held, so it must not call back into the store.
int SceneStore::update(const std::string& document, const std::function<void(Scene&)>& change)
{
    std::lock_guard lock(mutex_);
    if (!associated_.count(document))
        return 9;
    change(scenes_[document]);
    return 0;
}

std::optional<nlohmann::ordered_json> SceneStore::metadata(const std::string& document) const
{
    std::lock_guard lock(mutex_);
    return metadata_.get(document);
}

int SceneStore::setMetadata(const std::string& document, nlohmann::ordered_json metadata)
{
    std::lock_guard lock(mutex_);
    if (!associated_.count(document))
        return 9;
    metadata_.set(document, std::move(metadata));
    return 0;
}

void SceneStore::addPackage(nlohmann::json package)
{
    std::lock_guard lock(mutex_);
    // Packages are held as shared constants, so dump copies only pointers while it holds the lock.
    packages_.push_back(std::make_shared<const nlohmann::json>(std::move(package)));
}

// The running totals make this a walk over documents only, never over nodes.
nlohmann::json SceneStore::summary() const
{
    std::lock_guard lock(mutex_);
    nlohmann::json scenes = nlohmann::json::array();
    for (const auto& [document, scene] : scenes_) {
        const Scene::Totals& totals = scene.totals();
        scenes.push_back({{"document", document},
                          {"nodes", scene.nodeCount()},
                          {"meshes", totals.meshes},
                          {"triangles", totals.triangles},
                          {"meshBytes", totals.meshBytes},
                          {"batches", scene.batches()}});
    }
    return scenes;
}

nlohmann::json SceneStore::dump() const
{
    // A copy under the lock (meshes are shared, not copied), the text of it after: other clients
    // are served while a large scene is written.
    std::map<std::string, Scene> scenes;
    std::set<std::string> associated;
    std::map<std::string, std::optional<nlohmann::ordered_json>> metadata;
    std::vector<std::shared_ptr<const nlohmann::json>> packages;
    RendererState state;
    {
        std::lock_guard lock(mutex_);
        scenes = scenes_;
        associated = associated_;
        for (const auto& [document, scene] : scenes_)
            metadata[document] = metadata_.get(document);
        packages = packages_;
        state = state_;
    }
    nlohmann::json documents = nlohmann::json::array();
    for (const auto& [document, scene] : scenes) {
        nlohmann::json entry = scene.dump();
        entry["document"] = document;
        // A scene whose association was closed still appears, with this set to false.
        entry["associated"] = associated.count(document) == 1;
        const auto& stored = metadata[document];
        // Dumping and parsing turns the ordered metadata into plain json, whose object keys come
        // out sorted.
        entry["metadata"] = stored ? nlohmann::json::parse(stored->dump()) : nlohmann::json(nullptr);
        documents.push_back(std::move(entry));
    }
    nlohmann::json packageList = nlohmann::json::array();
    for (const auto& package : packages)
        packageList.push_back(*package);
    return {{"renderer", state.toJson()}, {"documents", std::move(documents)}, {"packages", std::move(packageList)}};
}

} // namespace v7ireduz
