/*
 * Holds one scene as received and writes it out as JSON. apply merges a batch's materials and
 * replays its node, duplicate and delete operations. place keeps running mesh, triangle and byte
 * totals per node and for the scene, and forget subtracts a node's share. One counter, nextOrder_,
 * numbers new nodes and new materials alike; dump sorts by it, so output follows first arrival.
 * startAfresh drops nodes, materials and deletions but keeps settings, camera, lights, scenes and
 * the batch count.
 */
#include "Scene.h"

#include "common/fmtExternTemplates.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace v7ireduz {

namespace {

// Copied into a std::vector so nlohmann::json writes a plain JSON array of numbers.
template <typename T>
nlohmann::json array(const q7wire::PodArray<T>& values)
{
    return nlohmann::json(std::vector<T>(values.begin(), values.end()));
}

nlohmann::json matrix(const q7wire::Matrix16& m)
{
    return nlohmann::json(std::vector<float>(m.begin(), m.end()));
}

} // namespace

// An exact, case-sensitive match against ten slot names; dumpMaterial uses it to collect texture
// paths.
bool isTextureSlot(const std::string& property)
{
    static const char* const kSlots[] = {"Diffuse Map", "VideoTexture", "Height Map",     "SpecularMap", "Roughness Map",
                                         "MetallicMap", "Normal Map One", "AOMap", "EmissiveMask", "OpacityMap"};
    return std::any_of(std::begin(kSlots), std::end(kSlots), [&](const char* slot) { return property == slot; });
}

nlohmann::json dumpMaterial(const q7wire::MaterialState& material)
{
    nlohmann::json properties = nlohmann::json::array();
    nlohmann::json textures = nlohmann::json::object();
    for (const auto& p : material.properties) {
        nlohmann::json value;
        const char* kind = "";
        // A string in a texture slot is also copied into textures, keyed by slot name, unless it
        // is empty. A value that is neither string nor int32 is read as float.
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            value = *s, kind = "string";
            if (isTextureSlot(p.name) && !s->empty())
                textures[p.name] = *s;
        } else if (const auto* i = std::get_if<int32_t>(&p.value)) {
            value = *i, kind = "int";
        } else {
            value = std::get<float>(p.value), kind = "float";
        }
        properties.push_back({{"name", p.name}, {"kind", kind}, {"value", value}});
    }
    return {{"key", material.key},
            {"type", material.type},
            {"added", material.added},
            {"properties", std::move(properties)},
            {"textures", std::move(textures)}};
}

nlohmann::json dumpMesh(const q7wire::MeshData& mesh)
{
    // Triangle meshes get no "indices" key at all; only indexed meshes carry one.
    nlohmann::json out = {{"kind", mesh.kind == q7wire::MeshKind::Indexed ? "indexed" : "triangles"},
                          {"material", mesh.material},
                          {"flags", mesh.flags},
                          {"vertexCount", mesh.vertexCount},
                          {"triangleCount", mesh.triangleCount()},
                          {"positions", array(mesh.positions)},
                          {"normals", array(mesh.normals)},
                          {"uvs", array(mesh.uvs)}};
    if (mesh.kind == q7wire::MeshKind::Indexed)
        out["indices"] = array(mesh.indices);
    return out;
}

void Scene::apply(std::vector<q7wire::MaterialState> materials, std::vector<q7wire::Op> ops)
{
    for (auto& m : materials) {
        auto it = materials_.find(m.key);
        // A material seen before keeps its first order number even when replaced, so it keeps its
        // place in the dump.
        const uint64_t order = it == materials_.end() ? nextOrder_++ : it->second.first;
        // The key is copied first: in an assignment the right side, which moves m, is evaluated
        // before the subscript, so m.key would already be moved-from.
        const std::string key = m.key;
        materials_[key] = {order, std::move(m)};
    }
    for (auto& op : ops)
        std::visit([this](auto&& o) { applyOp(std::move(o)); }, std::move(op));
    // Every call counts as a batch, including one that carries nothing.
    ++batches_;
}

void Scene::place(const std::string& id, Node node)
{
    // Totals are counted from the meshes each time a node is placed, so a duplicate sharing its
    // source's meshes adds them to the scene totals again. meshBytes sums the four arrays.
    for (const q7wire::MeshData& mesh : *node.meshes) {
        ++node.totals.meshes;
        node.totals.triangles += mesh.triangleCount();
        node.totals.meshBytes += mesh.positions.bytes() + mesh.normals.bytes() + mesh.uvs.bytes() + mesh.indices.bytes();
    }
    totals_.meshes += node.totals.meshes;
    totals_.triangles += node.totals.triangles;
    totals_.meshBytes += node.totals.meshBytes;
    auto it = nodes_.find(id);
    // A node built again keeps its place; a new one goes last.
    if (it == nodes_.end()) {
        node.order = nextOrder_++;
    } else {
        node.order = it->second.order;
        // The old node's totals are subtracted before it is overwritten, so the scene totals stay
        // the sum over the nodes present.
        forget(it->second);
    }
    nodes_[id] = std::move(node);
}

void Scene::forget(const Node& node)
{
    totals_.meshes -= node.totals.meshes;
    totals_.triangles -= node.totals.triangles;
    totals_.meshBytes -= node.totals.meshBytes;
}

void Scene::applyOp(q7wire::NodeOp&& node)
{
    // place overwrites the 0 order. The empty duplicateOf marks a plain node, and the totals start
    // at zero for place to fill.
    place(node.id, Node{0, node.matrix, node.flag, std::move(node.meshes), {}, {}});
}

void Scene::applyOp(q7wire::DuplicateOp&& duplicate)
{
    // The source may come from an earlier batch or from earlier in this one; a source not yet
    // present skips the copy.
    const auto source = nodes_.find(duplicate.sourceId);
    if (source == nodes_.end()) {
        spdlog::warn("duplicate \"{}\" of unknown node \"{}\" skipped", duplicate.newId, duplicate.sourceId);
        return;
    }
    // The copy shares the source's meshes and keeps them when the source is deleted later.
    place(duplicate.newId, Node{0, duplicate.matrix, duplicate.flag, source->second.meshes, duplicate.sourceId, {}});
}

void Scene::applyOp(q7wire::DeleteOp&& deletion)
{
    const auto it = nodes_.find(deletion.id);
    if (it == nodes_.end()) {
        spdlog::info("deletion of unknown node \"{}\"", deletion.id);
    } else {
        forget(it->second);
        nodes_.erase(it);
    }
    // Every deletion is recorded whether or not the node existed, so the dump lists all deletions
    // asked for.
    deletions_.push_back(std::move(deletion.id));
}

void Scene::setSettings(const nlohmann::json& settings)
{
    // update overwrites the top-level keys it is given and keeps the others; a non-object is
    // ignored.
    if (settings.is_object())
        settings_.update(settings);
}

void Scene::setLights(nlohmann::json lights, nlohmann::json pathElementNames)
{
    // Lights and their path element names are replaced together, never merged.
    lights_ = std::move(lights);
    pathElementNames_ = std::move(pathElementNames);
}

void Scene::setLightsXml(std::string path, std::string xml)
{
    lightsXml_ = {{"path", std::move(path)}, {"xml", std::move(xml)}};
}

void Scene::setScenes(std::string path, nlohmann::json scenes)
{
    scenes_ = {{"path", std::move(path)}, {"list", std::move(scenes)}};
}

void Scene::startAfresh()
{
    // Moving the kept parts into a new Scene resets everything else, totals and nextOrder_
    // included, to the defaults.
    Scene fresh;
    fresh.settings_ = std::move(settings_);
    fresh.camera_ = std::move(camera_);
    fresh.lights_ = std::move(lights_);
    fresh.pathElementNames_ = std::move(pathElementNames_);
    fresh.lightsXml_ = std::move(lightsXml_);
    fresh.scenes_ = std::move(scenes_);
    fresh.batches_ = batches_;
    *this = std::move(fresh);
}

nlohmann::json Scene::dump() const
{
    // Pointers into nodes_ avoid copying nodes; they stay valid because dump changes nothing.
    std::vector<std::pair<uint64_t, const std::pair<const std::string, Node>*>> ordered;
    for (const auto& entry : nodes_)
        ordered.emplace_back(entry.second.order, &entry);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Meshes shared by duplicates are written once, by the first node holding them; the others
    // name that node, as the scene stores them.
    std::map<const void*, const std::string*> firstHolder;
    nlohmann::json nodeList = nlohmann::json::array();
    for (const auto& [order, entry] : ordered) {
        const auto& [id, node] = *entry;
        nlohmann::json out = {{"id", id}, {"matrix", matrix(node.matrix)}, {"flag", node.flag}};
        // The key is the address of the mesh list, so nodes sharing one list write it once. If B
        // duplicates A, A writes "meshes" and B writes "meshesOf": "A"; once A is deleted, B
        // writes the meshes itself.
        const auto [holder, first] = firstHolder.try_emplace(node.meshes.get(), &id);
        if (first) {
            nlohmann::json meshes = nlohmann::json::array();
            for (const auto& mesh : *node.meshes)
                meshes.push_back(dumpMesh(mesh));
            out["meshes"] = std::move(meshes);
        } else {
            out["meshesOf"] = *holder->second;
        }
        // Written only for duplicates, and still names the source after the source has been
        // deleted or rebuilt.
        if (!node.duplicateOf.empty())
            out["duplicateOf"] = node.duplicateOf;
        nodeList.push_back(std::move(out));
    }

    std::vector<std::pair<uint64_t, const q7wire::MaterialState*>> materials;
    for (const auto& [key, entry] : materials_)
        materials.emplace_back(entry.first, &entry.second);
    // Materials come out in the order apply first numbered them, not in key order.
    std::sort(materials.begin(), materials.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    nlohmann::json materialList = nlohmann::json::array();
    for (const auto& m : materials)
        materialList.push_back(dumpMaterial(*m.second));

    return {{"nodes", std::move(nodeList)},   {"deletions", deletions_},       {"materials", std::move(materialList)},
            {"settings", settings_},          {"camera", camera_},             {"lights", lights_},
            {"pathElementNames", pathElementNames_}, {"lightsXml", lightsXml_}, {"scenes", scenes_},
            {"batches", batches_}};
}

} // namespace v7ireduz
