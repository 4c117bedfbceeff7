// The scene vocabulary shared by Q7Plugin and the renderer: what one batch, one model file and one
// material file carry. Plain records; texts are UTF-8.
#pragma once

#include "q7wire/PodArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace q7wire {

enum class MeshKind : uint8_t { Indexed = 1, Triangles = 2 };

// One MaxAddIndexTriangles or MaxAddTriangles call. For Triangles, vertexCount counts corners
// (3 per triangle) and there are no indices.
struct MeshData {
    MeshKind kind = MeshKind::Indexed;
    std::string material;
    int32_t flags = 0;
    uint32_t vertexCount = 0;
    PodArray<float> positions; // 3 per vertex
    PodArray<float> normals;   // 3 per vertex, or empty
    PodArray<float> uvs;       // 2 per vertex, or empty
    PodArray<int32_t> indices; // 3 per triangle (Indexed only)

    uint32_t triangleCount() const
    {
        return kind == MeshKind::Indexed ? static_cast<uint32_t>(indices.size() / 3) : vertexCount / 3;
    }
    friend bool operator==(const MeshData&, const MeshData&) = default;
};

using Matrix16 = std::array<float, 16>;

struct NodeOp {
    std::string id;
    Matrix16 matrix{};
    bool flag = true;
    std::shared_ptr<std::vector<MeshData>> meshes = std::make_shared<std::vector<MeshData>>();

    friend bool operator==(const NodeOp& a, const NodeOp& b)
    {
        return a.id == b.id && a.matrix == b.matrix && a.flag == b.flag && *a.meshes == *b.meshes;
    }
};

struct DuplicateOp {
    std::string sourceId;
    std::string newId;
    Matrix16 matrix{};
    bool flag = true;
    friend bool operator==(const DuplicateOp&, const DuplicateOp&) = default;
};

struct DeleteOp {
    std::string id;
    friend bool operator==(const DeleteOp&, const DeleteOp&) = default;
};

using Op = std::variant<NodeOp, DuplicateOp, DeleteOp>;

using PropertyValue = std::variant<std::string, int32_t, float>;

struct MaterialProperty {
    std::string name;
    PropertyValue value;
    friend bool operator==(const MaterialProperty&, const MaterialProperty&) = default;
};

// A material as its key's calls left it: properties in the order of their first write, each with
// its last value.
struct MaterialState {
    std::string key;
    int32_t type = 0;
    bool added = false;
    std::vector<MaterialProperty> properties;

    void set(const std::string& name, PropertyValue value);
    friend bool operator==(const MaterialState&, const MaterialState&) = default;
};

// The pieces a streamed node arrives in: NodeBeginOp, one MeshData per mesh, NodeEndOp.
struct NodeBeginOp {
    std::string id;
    Matrix16 matrix{};
    bool flag = true;
};
struct NodeEndOp {};

using StreamOp = std::variant<NodeOp, DuplicateOp, DeleteOp, NodeBeginOp, MeshData, NodeEndOp>;

// The end of a session's batch: the materials touched since the last one, and where it belongs.
struct Commit {
    uint64_t session = 0;
    uint64_t seq = 0;
    std::string document;
    std::vector<MaterialState> materials;
};

// A mesh as the caller's arrays, to be written out without a copy. Null normals or uvs: absent.
struct MeshView {
    MeshKind kind = MeshKind::Indexed;
    std::string_view material;
    int32_t flags = 0;
    uint32_t vertexCount = 0;
    const float* positions = nullptr;
    const float* normals = nullptr;
    const float* uvs = nullptr;
    uint32_t indexCount = 0;
    const int32_t* indices = nullptr;
};

MeshView viewOf(const MeshData& mesh);

} // namespace q7wire
