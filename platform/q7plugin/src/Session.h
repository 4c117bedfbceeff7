// One session. A sync session streams its node pieces to the renderer as they come (kept until a
// stream exists; the small pieces of a node gathered into one frame) and ends each batch with
// Q7SendRaw; an export session keeps its model until SaveToFile and Q7SaveMaterialToFile write it.
// Whether it is an export session is fixed when it is created, by the sync mode of that moment.
// Not thread-safe by itself: every call holds mutex() for its whole length.
#pragma once

#include "StreamClient.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/SceneOps.h"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace q7plugin {

class Session {
public:
    Session(uint64_t id, bool exportMode);

    uint64_t id() const { return id_; }
    bool exportMode() const { return exportMode_; }
    std::mutex& mutex() { return mutex_; }

    // Settings sent along with every settings change.
    void setGenMatInstances(bool value) { settings_["genMatInstances"] = value; }
    void setModelFilePath(std::string path);
    void setSceneSettings(float scale, int upAxis, int flags);
    const nlohmann::ordered_json& settings() const { return settings_; }
    // The session's own document path, or empty when it has none.
    const std::string& modelFilePath() const { return modelFilePath_; }

    // Entity properties by (kind, id), in the order of their first write.
    void resetEntity(int kind, const std::string& id);
    void setEntityProperty(int kind, const std::string& id, const std::string& key, nlohmann::ordered_json value);
    nlohmann::ordered_json entity(int kind, const std::string& id) const;

    // Lights, path element names and scenes, shipped by their send calls.
    void clearLights() { lights_.clear(); }
    void clearPathElementNames() { pathElementNames_ = nlohmann::ordered_json::object(); }
    void setPathElementName(const std::string& key, const std::string& name) { pathElementNames_[key] = name; }
    void addLight(const std::string& id) { lights_.push_back(id); }
    nlohmann::ordered_json lightsPayload() const;
    void addScene(nlohmann::ordered_json scene) { scenes_.push_back(std::move(scene)); }
    nlohmann::ordered_json takeScenes();

    // Materials: the latest state of every key, and which changed since the last send.
    void resetMaterial(const std::string& key);
    q7wire::MaterialState& material(const std::string& key);
    void setMaterialVersion(int version) { materialVersion_ = version; }
    q7wire::MaterialFile materialFile() const;

    // Nodes. Each returns 0, 8 when a piece could not be streamed (the stream broke), or -1 after
    // logging what was wrong.
    int beginNode(q7wire::NodeBeginOp begin, StreamClient& stream);
    int addMesh(const q7wire::MeshView& mesh, StreamClient& stream);
    int endNode(StreamClient& stream);
    int duplicateNode(q7wire::DuplicateOp duplicate, StreamClient& stream);
    int deleteNode(q7wire::DeleteOp deletion, StreamClient& stream);
    bool nodeOpen() const { return open_.has_value(); }
    // (instances, meshes) among the nodes this session made and did not delete.
    std::pair<unsigned, unsigned> statistics() const;

    // Sync: ends the batch with the materials touched since the last one. 0, or 8 when there is no
    // usable stream (everything kept is then kept for a later commit).
    int commit(const std::string& document, StreamClient& stream);
    // The number of the last batch committed, and whether a piece of this session was lost.
    uint64_t committed() const { return committed_; }
    bool streamFailed() const { return streamFailed_; }
    // Logs once how many node pieces were lost with the stream since the last report: a broken
    // stream fails every later piece, so each is counted rather than logged. Reported when the
    // session ends or streams again.
    void reportLostPieces();

    // Export: the frame of one model.
    int exportStart();
    int exportEnd();
    const std::vector<q7wire::Op>& ops() const { return ops_; }

private:
    struct NodeCount {
        unsigned meshes = 0;
        bool duplicate = false;
    };

    const uint64_t id_;
    const bool exportMode_;
    std::mutex mutex_;

    nlohmann::ordered_json settings_ = nlohmann::ordered_json::object();
    std::string modelFilePath_;
    std::map<std::pair<int, std::string>, nlohmann::ordered_json> entities_;
    std::vector<std::string> lights_;
    nlohmann::ordered_json pathElementNames_ = nlohmann::ordered_json::object();
    nlohmann::ordered_json scenes_ = nlohmann::ordered_json::array();

    std::vector<q7wire::MaterialState> materials_; // in order of first send
    std::vector<std::string> dirtyMaterials_;
    int materialVersion_ = 0;

    struct OpenNode {
        q7wire::NodeOp node;
        bool streamed = false;
        unsigned meshes = 0;
    };

    void keepOpenNode();
    bool streams(StreamClient& stream) const { return !exportMode_ && stream.usable(); }
    // Sends kept operations first, so the renderer sees every piece in call order.
    bool flushKept(StreamClient& stream);
    // Writes the held pieces and the one `encode` makes as one frame.
    template <typename Encode>
    int stream(StreamClient& stream, Encode&& encode);
    // Holds a piece whose bytes are all copied, to go out with the next ones; writes the held
    // pieces once they fill a frame, or at once when the stream is known to be broken.
    template <typename Encode>
    int hold(StreamClient& stream, Encode&& encode);
    int writeHeld(StreamClient& stream);
    // An Ops frame's payload that starts with the held pieces, for `pieces` pieces in all.
    q7wire::ScatterBuffer heldFrame(uint32_t pieces) const;
    // Writes the payload and empties what was held: 0, or 8 after counting what was lost.
    int send(StreamClient& stream, const q7wire::ScatterBuffer& payload, uint32_t pieces);

    std::vector<q7wire::Op> ops_; // export: the model; sync: pieces waiting for a stream
    std::optional<OpenNode> open_;
    // Encoded pieces of the open streamed node not written yet, all in owned bytes.
    q7wire::ScatterBuffer held_;
    uint32_t heldPieces_ = 0;
    std::map<std::string, NodeCount> counts_;
    bool exportFrameOpen_ = false;
    uint64_t committed_ = 0;
    bool streamFailed_ = false;
    uint64_t lostPieces_ = 0;
};

} // namespace q7plugin
