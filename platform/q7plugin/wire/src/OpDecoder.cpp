#include "q7wire/OpDecoder.h"

#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <fmt/format.h>

namespace q7wire {

namespace {

bool decodeFlag(BoundedReader& in, std::string_view what)
{
    const auto v = in.value<uint8_t>(what);
    if (v > 1)
        throw WireError(fmt::format("bad value: {} is {}, not 0 or 1", what, v));
    return v == 1;
}

template <typename T>
PodArray<T> decodeArray(BoundedReader& in, uint64_t count, std::string_view what)
{
    in.require(count * sizeof(T), what);
    PodArray<T> out(static_cast<size_t>(count));
    in.bytes(out.data(), count * sizeof(T), what);
    return out;
}

MeshData decodeMesh(BoundedReader& in)
{
    MeshData mesh;
    const auto kind = in.value<uint8_t>("mesh kind");
    if (kind != static_cast<uint8_t>(MeshKind::Indexed) && kind != static_cast<uint8_t>(MeshKind::Triangles))
        throw WireError(fmt::format("bad value: unknown mesh kind {}", kind));
    mesh.kind = static_cast<MeshKind>(kind);
    mesh.material = in.text("material key");
    mesh.flags = in.value<int32_t>("mesh flags");
    mesh.vertexCount = in.value<uint32_t>("vertex count");
    const bool hasNormals = decodeFlag(in, "normals present");
    const bool hasUvs = decodeFlag(in, "uvs present");
    if (mesh.kind == MeshKind::Triangles && mesh.vertexCount % 3 != 0)
        throw WireError(fmt::format("wrong length: {} triangle corners is not a multiple of 3", mesh.vertexCount));
    const uint64_t v = mesh.vertexCount;
    mesh.positions = decodeArray<float>(in, 3 * v, "positions");
    if (hasNormals)
        mesh.normals = decodeArray<float>(in, 3 * v, "normals");
    if (hasUvs)
        mesh.uvs = decodeArray<float>(in, 2 * v, "uvs");
    if (mesh.kind == MeshKind::Indexed) {
        const auto indexCount = in.value<uint32_t>("index count");
        if (indexCount % 3 != 0)
            throw WireError(fmt::format("wrong length: {} indices is not a multiple of 3", indexCount));
        mesh.indices = decodeArray<int32_t>(in, indexCount, "indices");
        for (size_t i = 0; i < mesh.indices.size(); ++i) {
            const int32_t index = mesh.indices[i];
            if (index < 0 || static_cast<uint32_t>(index) >= mesh.vertexCount)
                throw WireError(fmt::format("bad value: index {} at {} outside 0..{}", index, i, mesh.vertexCount));
        }
    }
    return mesh;
}

Matrix16 decodeMatrix(BoundedReader& in)
{
    Matrix16 m;
    in.bytes(m.data(), sizeof(float) * m.size(), "matrix");
    return m;
}

} // namespace

MaterialState decodeMaterial(BoundedReader& in)
{
    MaterialState m;
    m.key = in.text("material key");
    m.type = in.value<int32_t>("material type");
    m.added = decodeFlag(in, "material added");
    const auto count = in.value<uint32_t>("property count");
    in.require(uint64_t{count} * 6, "properties");
    m.properties.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        MaterialProperty p;
        p.name = in.text("property name");
        const auto kind = in.value<uint8_t>("property kind");
        switch (static_cast<ValueKind>(kind)) {
        case ValueKind::String:
            p.value = in.text("property value");
            break;
        case ValueKind::Int:
            p.value = in.value<int32_t>("property value");
            break;
        case ValueKind::Float:
            p.value = in.value<float>("property value");
            break;
        default:
            throw WireError(fmt::format("bad value: unknown property kind {}", kind));
        }
        m.properties.push_back(std::move(p));
    }
    return m;
}

Op decodeOp(BoundedReader& in)
{
    const auto code = in.value<uint8_t>("operation");
    switch (static_cast<OpCode>(code)) {
    case OpCode::Node: {
        NodeOp node;
        node.id = in.text("node id");
        node.matrix = decodeMatrix(in);
        node.flag = decodeFlag(in, "node flag");
        const auto count = in.value<uint32_t>("mesh count");
        in.require(uint64_t{count} * 15, "meshes");
        node.meshes->reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            node.meshes->push_back(decodeMesh(in));
        return node;
    }
    case OpCode::Duplicate: {
        DuplicateOp dup;
        dup.sourceId = in.text("source node id");
        dup.newId = in.text("new node id");
        dup.matrix = decodeMatrix(in);
        dup.flag = decodeFlag(in, "duplicate flag");
        return dup;
    }
    case OpCode::Delete:
        return DeleteOp{in.text("node id")};
    }
    throw WireError(fmt::format("bad value: unknown operation {}", code));
}

std::vector<Op> decodeOps(BoundedReader& in)
{
    const auto count = in.value<uint32_t>("operation count");
    in.require(uint64_t{count} * 5, "operations");
    std::vector<Op> ops;
    ops.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        ops.push_back(decodeOp(in));
    return ops;
}

Batch decodeBatch(BoundedReader& in)
{
    Batch batch;
    batch.session = in.value<uint64_t>("session");
    batch.seq = in.value<uint64_t>("batch number");
    batch.document = in.text("document");
    const auto materials = in.value<uint32_t>("material count");
    in.require(uint64_t{materials} * 13, "materials");
    batch.materials.reserve(materials);
    for (uint32_t i = 0; i < materials; ++i)
        batch.materials.push_back(decodeMaterial(in));
    batch.ops = decodeOps(in);
    if (in.remaining() != 0)
        throw WireError(fmt::format("wrong length: {} bytes left over after the batch", in.remaining()));
    return batch;
}

} // namespace q7wire
