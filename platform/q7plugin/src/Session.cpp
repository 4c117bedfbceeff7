#include "Session.h"

#include "Log.h"

#include <algorithm>

namespace q7plugin {

Session::Session(uint64_t id, bool exportMode) : id_(id), exportMode_(exportMode) {}

void Session::setModelFilePath(std::string path)
{
    modelFilePath_ = std::move(path);
    settings_["modelFilePath"] = modelFilePath_;
}

void Session::setSceneSettings(float scale, int upAxis, int flags)
{
    settings_["scene"] = {{"scale", scale}, {"upAxis", upAxis}, {"flags", flags}};
}

void Session::resetEntity(int kind, const std::string& id)
{
    entities_[{kind, id}] = nlohmann::ordered_json::object();
}

void Session::setEntityProperty(int kind, const std::string& id, const std::string& key, nlohmann::ordered_json value)
{
    auto& entity = entities_[{kind, id}];
    if (!entity.is_object())
        entity = nlohmann::ordered_json::object();
    entity[key] = std::move(value);
}

nlohmann::ordered_json Session::entity(int kind, const std::string& id) const
{
    const auto it = entities_.find({kind, id});
    return it == entities_.end() ? nlohmann::ordered_json::object() : it->second;
}

nlohmann::ordered_json Session::lightsPayload() const
{
    nlohmann::ordered_json lights = nlohmann::ordered_json::array();
    for (const std::string& id : lights_)
        lights.push_back({{"id", id}, {"properties", entity(1, id)}});
    return {{"lights", std::move(lights)}, {"pathElementNames", pathElementNames_}};
}

nlohmann::ordered_json Session::takeScenes()
{
    return std::exchange(scenes_, nlohmann::ordered_json::array());
}

void Session::resetMaterial(const std::string& key)
{
    q7wire::MaterialState& m = material(key);
    m = q7wire::MaterialState{key, 0, false, {}};
}

q7wire::MaterialState& Session::material(const std::string& key)
{
    if (std::find(dirtyMaterials_.begin(), dirtyMaterials_.end(), key) == dirtyMaterials_.end())
        dirtyMaterials_.push_back(key);
    auto it = std::find_if(materials_.begin(), materials_.end(), [&](const auto& m) { return m.key == key; });
    if (it == materials_.end()) {
        materials_.push_back({key, 0, false, {}});
        return materials_.back();
    }
    return *it;
}

q7wire::MaterialFile Session::materialFile() const
{
    return {materialVersion_, materials_};
}

int Session::beginNode(q7wire::NodeOp node)
{
    if (open_) {
        logError("MaxBeginNode \"{}\" in session {}: node \"{}\" is still open; it is ended first", node.id, id_,
                 open_->id);
        endNode();
    }
    open_ = std::move(node);
    return 0;
}

int Session::endNode()
{
    if (!open_) {
        logError("MaxEndNode in session {}: no node is open", id_);
        return -1;
    }
    counts_[open_->id] = {static_cast<unsigned>(open_->meshes->size()), false};
    ops_.emplace_back(std::move(*open_));
    open_.reset();
    return 0;
}

int Session::addMesh(q7wire::MeshData mesh)
{
    if (!open_) {
        logError("session {}: triangles with material \"{}\" arrive while no node is open; they are skipped", id_,
                 mesh.material);
        return -1;
    }
    open_->meshes->push_back(std::move(mesh));
    return 0;
}

void Session::duplicateNode(q7wire::DuplicateOp duplicate)
{
    counts_[duplicate.newId] = {0, true};
    ops_.emplace_back(std::move(duplicate));
}

void Session::deleteNode(q7wire::DeleteOp deletion)
{
    counts_.erase(deletion.id);
    ops_.emplace_back(std::move(deletion));
}

std::pair<unsigned, unsigned> Session::statistics() const
{
    unsigned instances = 0;
    unsigned meshes = 0;
    for (const auto& [id, count] : counts_) {
        if (count.duplicate)
            ++instances;
        else
            meshes += count.meshes;
    }
    return {instances, meshes};
}

q7wire::Batch Session::takeBatch()
{
    q7wire::Batch batch;
    batch.session = id_;
    for (const std::string& key : dirtyMaterials_) {
        const auto it = std::find_if(materials_.begin(), materials_.end(), [&](const auto& m) { return m.key == key; });
        batch.materials.push_back(*it);
    }
    dirtyMaterials_.clear();
    batch.ops = std::move(ops_);
    ops_.clear();
    return batch;
}

int Session::exportStart()
{
    if (exportFrameOpen_)
        logWarning("ExportStart in session {}: the previous model was not ended; it is discarded", id_);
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
        logError("ExportEnd in session {}: node \"{}\" is still open; it is ended", id_, open_->id);
        endNode();
    }
    exportFrameOpen_ = false;
    return 0;
}

} // namespace q7plugin
