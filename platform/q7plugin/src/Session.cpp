/*
 * Keeps one session's state (settings, entity properties, lights, scenes, materials and nodes) and
 * turns node calls into pieces for the renderer. A node call either streams through StreamClient
 * or, in an export session or without a usable stream, is kept in ops_. Streamed pieces whose
 * bytes are all copied collect in held_. They go out together in one Ops frame, headed by the
 * session id and a piece count. Before anything new is streamed, flushKept writes the held pieces
 * and then the kept operations, so order is preserved. commit closes a batch with a numbered
 * Commit frame carrying the materials touched since the last one.
 */
#include "Session.h"

#include "Log.h"
#include "q7wire/OpEncoder.h"

#include <algorithm>

namespace q7plugin {

Session::Session(uint64_t id, bool exportMode) : id_(id), exportMode_(exportMode) {}

void Session::setModelFilePath(std::string path)
{
    modelFilePath_ = std::move(path);
    // Mirrored into settings_ so that settings() carries the path along with the other values.
    settings_["modelFilePath"] = modelFilePath_;
}

void Session::setSceneSettings(float scale, int upAxis, int flags)
{
    settings_["scene"] = {{"scale", scale}, {"upAxis", upAxis}, {"flags", flags}};
}

void Session::resetEntity(int kind, const std::string& id)
{
    // Replaces every property with an empty object. The key stays in the map.
    entities_[{kind, id}] = nlohmann::ordered_json::object();
}

void Session::setEntityProperty(int kind, const std::string& id, const std::string& key, nlohmann::ordered_json value)
{
    auto& entity = entities_[{kind, id}];
    // A key seen for the first time is default-constructed as null, so it is made an object before
    // a property is set on it.
    if (!entity.is_object())
        entity = nlohmann::ordered_json::object();
    entity[key] = std::move(value);
}

nlohmann::ordered_json Session::entity(int kind, const std::string& id) const
{
    const auto it = entities_.find({kind, id});
    // A missing entity yields an empty object and is not inserted, so this const lookup leaves the
    // map unchanged.
    return it == entities_.end() ? nlohmann::ordered_json::object() : it->second;
}

nlohmann::ordered_json Session::lightsPayload() const
{
    nlohmann::ordered_json lights = nlohmann::ordered_json::array();
    // Lights come out in the order they were added, duplicates included. Their properties are read
    // as kind 1, and an id with none set gets an empty object.
    for (const std::string& id : lights_)
        lights.push_back({{"id", id}, {"properties", entity(1, id)}});
    return {{"lights", std::move(lights)}, {"pathElementNames", pathElementNames_}};
}

nlohmann::ordered_json Session::takeScenes()
{
    // Hands over the collected scenes and leaves an empty array, so each scene is shipped by one
    // send only.
    return std::exchange(scenes_, nlohmann::ordered_json::array());
}

void Session::resetMaterial(const std::string& key)
{
    // material() marks the key dirty and creates it if missing. Its state is then replaced with a
    // fresh one under the same key.
    q7wire::MaterialState& m = material(key);
    m = q7wire::MaterialState{key, 0, false, {}};
}

q7wire::MaterialState& Session::material(const std::string& key)
{
    // Each key is listed once, in order of first touch since the last successful commit.
    if (std::find(dirtyMaterials_.begin(), dirtyMaterials_.end(), key) == dirtyMaterials_.end())
        dirtyMaterials_.push_back(key);
    // A new key is appended, so the returned reference stays valid only until another new key is
    // added and the vector may reallocate.
    auto it = std::find_if(materials_.begin(), materials_.end(), [&](const auto& m) { return m.key == key; });
    if (it == materials_.end()) {
        materials_.push_back({key, 0, false, {}});
        return materials_.back();
    }
    return *it;
}

q7wire::MaterialFile Session::materialFile() const
{
    // Carries every material, not only the dirty ones.
    return {materialVersion_, materials_};
}

namespace {

// The small pieces of a streamed node go out together, in frames of about this size, so that a
// node of many small meshes costs a write per frame, not one per mesh.
constexpr size_t kHeldFrameBytes = size_t{64} << 10;

// Whether encoding the mesh copies all of it, leaving the caller's arrays free at return.
bool copiedWhole(const q7wire::MeshView& mesh)
{
    constexpr size_t limit = q7wire::ScatterBuffer::kReferenceThreshold;
    // Positions are 3 floats per vertex; normals are also 3 and uvs 2, so checking positions
    // bounds them too. For example, 1000 vertices give 12000 bytes.
    const size_t positions = size_t{3} * mesh.vertexCount * sizeof(float); // normals and uvs are no larger
    const size_t indices = mesh.kind == q7wire::MeshKind::Indexed ? size_t{mesh.indexCount} * sizeof(int32_t) : 0;
    // Strictly below the threshold. An array exactly at the limit counts as not copied.
    return positions < limit && indices < limit;
}

} // namespace

int Session::send(StreamClient& stream, const q7wire::ScatterBuffer& payload, uint32_t pieces)
{
    const bool sent = stream.send(q7wire::FrameType::Ops, payload);
    // The held pieces were part of this payload, so they are dropped whether or not the write
    // succeeded. On failure they are counted as lost, not retried.
    held_.clear();
    heldPieces_ = 0;
    if (sent)
        return 0;
    streamFailed_ = true;
    lostPieces_ += pieces;
    return 8;
}

void Session::reportLostPieces()
{
    // One line per report, whatever the count. The counter restarts at zero afterwards.
    if (lostPieces_ == 1)
        logError("session {}: a node piece was lost with the mesh stream", id_);
    else if (lostPieces_ > 1)
        logError("session {}: {} node pieces were lost with the mesh stream", id_, lostPieces_);
    lostPieces_ = 0;
}

q7wire::ScatterBuffer Session::heldFrame(uint32_t pieces) const
{
    // The count covers the held pieces plus any the caller appends afterwards. Three held pieces
    // followed by one large mesh give a header count of 4.
    q7wire::ScatterBuffer payload;
    payload.appendValue(id_);
    payload.appendValue(pieces);
    for (const iovec& held : held_.segments())
        payload.appendBlock(held.iov_base, held.iov_len);
    return payload;
}

template <typename Encode>
int Session::stream(StreamClient& stream, Encode&& encode)
{
    // The piece that encode appends is counted together with those already held.
    const uint32_t pieces = heldPieces_ + 1;
    q7wire::ScatterBuffer payload = heldFrame(pieces);
    encode(payload);
    return send(stream, payload, pieces);
}

template <typename Encode>
int Session::hold(StreamClient& stream, Encode&& encode)
{
    encode(held_);
    ++heldPieces_;
    // Writes once 64 KiB (65536 bytes) has gathered. A broken stream fails every send at once, so
    // the pieces are counted as lost right away instead of piling up.
    if (held_.size() < kHeldFrameBytes && !stream.knownBroken())
        return 0;
    return writeHeld(stream);
}

int Session::writeHeld(StreamClient& stream)
{
    // With nothing held, no frame is written.
    if (heldPieces_ == 0)
        return 0;
    q7wire::ScatterBuffer payload = heldFrame(heldPieces_);
    return send(stream, payload, heldPieces_);
}

bool Session::flushKept(StreamClient& stream)
{
    // Called over a usable stream only, one connected anew since any loss: the session streams again.
    reportLostPieces();
    // Held pieces were called before anything kept: a stream that broke while a node was open
    // keeps what came after them.
    if (writeHeld(stream) != 0)
        return false;
    if (ops_.empty())
        return true;
    q7wire::ScatterBuffer payload;
    payload.appendValue(id_);
    q7wire::encodeOps(payload, ops_);
    // On failure ops_ is left intact, so a later flush over a new stream sends the same operations
    // again.
    if (!stream.send(q7wire::FrameType::Ops, payload)) {
        streamFailed_ = true;
        logError("session {}: {} kept operations were lost with the mesh stream", id_, ops_.size());
        return false;
    }
    ops_.clear();
    return true;
}

int Session::beginNode(q7wire::NodeBeginOp begin, StreamClient& stream)
{
    if (open_) {
        logError("MaxBeginNode \"{}\" in session {}: node \"{}\" is still open; it is ended first", begin.id, id_,
                 open_->node.id);
        // endNode streams or keeps the old node according to how it was begun.
        endNode(stream);
    }
    OpenNode open;
    open.node.id = begin.id;
    open.node.matrix = begin.matrix;
    open.node.flag = begin.flag;
    int result = 0;
    // Streamed only if this is a sync session, the stream is usable and everything kept before
    // went out. Otherwise the node is kept whole in ops_ and the result stays 0.
    if (streams(stream) && flushKept(stream)) {
        open.streamed = true;
        result = hold(stream, [&](q7wire::ScatterBuffer& out) { q7wire::encodeNodeBegin(out, begin); });
    }
    // The node is opened even when writing its begin piece failed. Later pieces then fail and are
    // counted as lost.
    open_ = std::move(open);
    return result;
}

int Session::addMesh(const q7wire::MeshView& mesh, StreamClient& stream)
{
    if (!open_) {
        logError("session {}: triangles with material \"{}\" arrive while no node is open; they are skipped", id_,
                 mesh.material);
        return -1;
    }
    // Counted in either mode, for statistics().
    ++open_->meshes;
    if (open_->streamed) {
        const auto encode = [&](q7wire::ScatterBuffer& out) { q7wire::encodeMesh(out, mesh); };
        // A mesh whose arrays are only referenced from the caller's memory must be written before
        // this call returns. So it goes out at once, together with everything held.
        return copiedWhole(mesh) ? hold(stream, encode) : this->stream(stream, encode);
    }
    // A kept node owns copies of the arrays, so the caller may free its buffers at return.
    q7wire::MeshData data;
    data.kind = mesh.kind;
    data.material = std::string(mesh.material);
    data.flags = mesh.flags;
    data.vertexCount = mesh.vertexCount;
    const size_t v = mesh.vertexCount;
    data.positions = q7wire::PodArray<float>(mesh.positions, 3 * v);
    if (mesh.normals)
        data.normals = q7wire::PodArray<float>(mesh.normals, 3 * v);
    if (mesh.uvs)
        data.uvs = q7wire::PodArray<float>(mesh.uvs, 2 * v);
    if (mesh.kind == q7wire::MeshKind::Indexed)
        data.indices = q7wire::PodArray<int32_t>(mesh.indices, mesh.indexCount);
    open_->node.meshes->push_back(std::move(data));
    return 0;
}

int Session::endNode(StreamClient& stream)
{
    if (!open_) {
        logError("MaxEndNode in session {}: no node is open", id_);
        return -1;
    }
    if (open_->streamed) {
        // open_ is cleared before the write, so the node is closed even if the end piece is lost.
        counts_[open_->node.id] = {open_->meshes, false};
        open_.reset();
        return this->stream(stream, [](q7wire::ScatterBuffer& out) { q7wire::encodeNodeEnd(out); });
    }
    keepOpenNode();
    return 0;
}

void Session::keepOpenNode()
{
    // Counts are keyed by node id: reusing an id overwrites the earlier count.
    counts_[open_->node.id] = {open_->meshes, false};
    ops_.emplace_back(std::move(open_->node));
    open_.reset();
}

int Session::duplicateNode(q7wire::DuplicateOp duplicate, StreamClient& stream)
{
    // Recorded as an instance with no meshes, whether the operation is streamed or kept.
    counts_[duplicate.newId] = {0, true};
    if (streams(stream) && flushKept(stream))
        return this->stream(stream, [&](q7wire::ScatterBuffer& out) { q7wire::encodeOp(out, duplicate); });
    ops_.emplace_back(std::move(duplicate));
    return 0;
}

int Session::deleteNode(q7wire::DeleteOp deletion, StreamClient& stream)
{
    // Erasing an unknown id does nothing.
    counts_.erase(deletion.id);
    if (streams(stream) && flushKept(stream))
        return this->stream(stream, [&](q7wire::ScatterBuffer& out) { q7wire::encodeOp(out, deletion); });
    ops_.emplace_back(std::move(deletion));
    return 0;
}

std::pair<unsigned, unsigned> Session::statistics() const
{
    unsigned instances = 0;
    unsigned meshes = 0;
    // For example, node A with 3 meshes, node B with 2 and a duplicate C give (1, 5).
    for (const auto& [id, count] : counts_) {
        if (count.duplicate)
            ++instances;
        else
            meshes += count.meshes;
    }
    return {instances, meshes};
}

int Session::commit(const std::string& document, StreamClient& stream)
{
    // Without a usable stream, the kept operations and dirty materials remain for a later commit.
    if (!stream.usable() || !flushKept(stream))
        return 8;
    q7wire::Commit commit;
    commit.session = id_;
    commit.seq = committed_ + 1;
    commit.document = document;
    for (const std::string& key : dirtyMaterials_) {
        // Every dirty key was added through material(), which also creates its entry, and no entry
        // is ever removed, so the search finds it.
        const auto it = std::find_if(materials_.begin(), materials_.end(), [&](const auto& m) { return m.key == key; });
        commit.materials.push_back(*it);
    }
    q7wire::ScatterBuffer payload;
    q7wire::encodeCommit(payload, commit);
    // A failed commit changes neither the dirty list nor committed_, so the next try sends the
    // same sequence number again.
    if (!stream.send(q7wire::FrameType::Commit, payload)) {
        streamFailed_ = true;
        return 8;
    }
    dirtyMaterials_.clear();
    committed_ = commit.seq;
    return 0;
}

int Session::exportStart()
{
    if (exportFrameOpen_)
        logWarning("ExportStart in session {}: the previous model was not ended; it is discarded", id_);
    // Drops any unfinished model, including an open node, before the new one starts.
    ops_.clear();
    open_.reset();
    exportFrameOpen_ = true;
    return 0;
}

int Session::exportEnd()
{
    if (!exportFrameOpen_) {
        logError("ExportEnd in session {}: no ExportStart before it", id_);
        return -1;
    }
    if (open_) {
        logError("ExportEnd in session {}: node \"{}\" is still open; it is ended", id_, open_->node.id);
        // The open node goes into ops_ exactly as if it had been ended.
        keepOpenNode(); // an export session's nodes are never streamed
    }
    exportFrameOpen_ = false;
    return 0;
}

} // namespace q7plugin
