// The scene of one linked document (or of one model of an opened package): nodes with their
// meshes, materials, lights, camera, named scenes and settings, as the batches and requests left
// them. Not thread-safe: SceneStore guards it.
#pragma once

#include "q7wire/SceneOps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace v7ireduz {

class Scene {
public:
    // Materials first: a mesh never names a material the scene does not have yet. Bad entries
    // (a duplicate of an unknown node) are logged and skipped; the rest applies.
    void apply(std::vector<q7wire::MaterialState> materials, std::vector<q7wire::Op> ops);
    void setSettings(const nlohmann::json& settings);
    void setCamera(nlohmann::json camera) { camera_ = std::move(camera); }
    void setLights(nlohmann::json lights, nlohmann::json pathElementNames);
    void setLightsXml(std::string path, std::string xml);
    void setScenes(std::string path, nlohmann::json scenes);
    // A new sync session starts: nodes, deletions and materials go, as the session sends the whole
    // model again. Lights and named scenes come only when the user sends them, so they stay with
    // the settings and the camera; batches go on counting.
    void startAfresh();

    size_t nodeCount() const { return nodes_.size(); }
    uint64_t batches() const { return batches_; }
    // What the nodes show, kept up to date as they change (a duplicate counts the meshes it shows):
    // cheap enough to ask for while batches arrive.
    struct Totals {
        uint64_t meshes = 0;
        uint64_t triangles = 0;
        uint64_t meshBytes = 0; // the arrays: positions, normals, uvs and indices
    };
    const Totals& totals() const { return totals_; }
    nlohmann::json dump() const;

private:
    struct Node {
        uint64_t order = 0;
        q7wire::Matrix16 matrix{};
        bool flag = true;
        std::shared_ptr<const std::vector<q7wire::MeshData>> meshes;
        std::string duplicateOf;
        Totals totals;
    };

    void applyOp(q7wire::NodeOp&& node);
    void applyOp(q7wire::DuplicateOp&& duplicate);
    void applyOp(q7wire::DeleteOp&& deletion);
    void place(const std::string& id, Node node);
    void forget(const Node& node);

    std::map<std::string, Node> nodes_;
    std::vector<std::string> deletions_;
    std::map<std::string, std::pair<uint64_t, q7wire::MaterialState>> materials_;
    nlohmann::json settings_ = nlohmann::json::object();
    nlohmann::json camera_;
    nlohmann::json lights_ = nlohmann::json::array();
    nlohmann::json pathElementNames_ = nlohmann::json::object();
    nlohmann::json lightsXml_;
    nlohmann::json scenes_;
    uint64_t nextOrder_ = 0;
    uint64_t batches_ = 0;
    Totals totals_;
};

// The texture slots of the material vocabulary, by the property holding the texture's path.
bool isTextureSlot(const std::string& property);
nlohmann::json dumpMaterial(const q7wire::MaterialState& material);
nlohmann::json dumpMesh(const q7wire::MeshData& mesh);

} // namespace v7ireduz
