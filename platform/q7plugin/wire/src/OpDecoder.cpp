/*
 * Decodes the binary wire format from a BoundedReader: whole operations, streamed node pieces,
 * materials and commits, reading fields in the order OpEncoder writes them. Each count is passed
 * to require with a per-item byte figure before anything is reserved, and reservations never
 * exceed kReserveAhead, so a large count in a short frame cannot take much memory. All arrays of a
 * mesh land in one MeshBlock: meshes below kSmallMesh are packed into the shared block of
 * SmallMeshBlocks when one is passed, other meshes get their own block filled in growing steps.
 * Every index is checked against the vertex count before a mesh is returned.
 */
#include "q7wire/OpDecoder.h"

#include "q7wire/IndexRange.h"
#include "q7wire/MeshBlock.h"
#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <algorithm>
#include <fmt/format.h>

namespace q7wire {

namespace {

// Any byte other than 0 or 1 throws, so a flag has exactly one encoding.
bool decodeFlag(BoundedReader& in, std::string_view what)
{
    const auto v = in.value<uint8_t>(what);
    if (v > 1)
        throw WireError(fmt::format("bad value: {} is {}, not 0 or 1", what, v));
    return v == 1;
}

// The matrix floats are copied as raw bytes, the same layout encodeMatrix writes.
Matrix16 decodeMatrix(BoundedReader& in)
{
    Matrix16 m;
    in.bytes(m.data(), sizeof(float) * m.size(), "matrix");
    return m;
}

// Bytes of a mesh block read at once, and items reserved ahead of their decoding: a count or a
// length is a promise that the bytes after it may not keep. Where a block needs new pages its steps
// start small and grow with what has arrived, so the memory taken is never more than twice the
// bytes received; the pages a reused block has are filled in steps of the largest size.
constexpr uint64_t kFirstReadStep = uint64_t{64} << 10;
constexpr uint64_t kReadStep = uint64_t{64} << 20;
constexpr uint32_t kReserveAhead = 1024;

// Wraps count items starting at at as a PodArray that shares ownership of block, then moves at
// past them; calls must come in the writer's order: positions, normals, uvs, indices.
template <typename T>
PodArray<T> view(const std::shared_ptr<MeshBlock>& block, std::byte*& at, size_t count)
{
    PodArray<T> out(block, reinterpret_cast<T*>(at), count);
    at += count * sizeof(T);
    return out;
}

// All arrays of the mesh are read in one piece into one block.
MeshData decodeMeshBody(BoundedReader& in, SmallMeshBlocks* shared)
{
    MeshData mesh;
    const auto kind = in.value<uint8_t>("mesh kind");
    if (kind != static_cast<uint8_t>(MeshKind::Indexed) && kind != static_cast<uint8_t>(MeshKind::Triangles))
        throw WireError(fmt::format("bad value: unknown mesh kind {}", kind));
    mesh.kind = static_cast<MeshKind>(kind);
    mesh.material = in.text("material key");
    mesh.flags = in.value<int32_t>("mesh flags");
    mesh.vertexCount = in.value<uint32_t>("vertex count");
    const auto indexCount = in.value<uint32_t>("index count");
    const bool hasNormals = decodeFlag(in, "normals present");
    const bool hasUvs = decodeFlag(in, "uvs present");
    // Triangle meshes list each corner, so the vertex count must be a multiple of 3 and no indices
    // may follow.
    if (mesh.kind == MeshKind::Triangles && (mesh.vertexCount % 3 != 0 || indexCount != 0))
        throw WireError(fmt::format("wrong length: {} corners and {} indices do not make plain triangles",
                                    mesh.vertexCount, indexCount));
    if (indexCount % 3 != 0)
        throw WireError(fmt::format("wrong length: {} indices is not a multiple of 3", indexCount));

    // Done in 64 bits so large counts cannot overflow; 10 vertices with normals and no uvs plus 6
    // indices give 60 floats, or 240 + 24 = 264 bytes.
    const uint64_t v = mesh.vertexCount;
    const uint64_t floats = 3 * v + (hasNormals ? 3 * v : 0) + (hasUvs ? 2 * v : 0);
    const uint64_t bytes = floats * sizeof(float) + uint64_t{indexCount} * sizeof(int32_t);
    // Runs before any block is taken for the arrays.
    in.require(bytes, "mesh arrays");
    std::shared_ptr<MeshBlock> block;
    // A null shared or a null result from take leaves the mesh to allocate a block of its own.
    std::byte* at = shared ? shared->take(static_cast<size_t>(bytes), in.remaining(), block) : nullptr;
    if (at) {
        in.bytes(at, bytes, "mesh arrays");
    } else {
        block = MeshBlock::allocate(static_cast<size_t>(bytes));
        // In steps: a length may promise more than the sender ever sends.
        for (uint64_t done = 0; done < bytes;) {
            const uint64_t ready = block->preparedBytes() > done ? block->preparedBytes() - done : 0;
            // For 1 MiB into a block with nothing prepared the steps are 64 KiB, 64 KiB, 128 KiB,
            // 256 KiB and 512 KiB, each step doubling what has arrived; pages already prepared
            // allow steps up to that size, and no step exceeds kReadStep.
            const uint64_t step = std::min({bytes - done, kReadStep, std::max({done, kFirstReadStep, ready})});
            block->prepare(static_cast<size_t>(done), static_cast<size_t>(step));
            in.bytes(block->data() + done, step, "mesh arrays");
            done += step;
        }
        at = block->data();
    }
    mesh.positions = view<float>(block, at, 3 * v);
    if (hasNormals)
        mesh.normals = view<float>(block, at, 3 * v);
    if (hasUvs)
        mesh.uvs = view<float>(block, at, 2 * v);
    mesh.indices = view<int32_t>(block, at, indexCount);

    // The fast check runs over all indices; the loop runs only after it fails, to find the first
    // bad index for the message.
    if (!indicesBelow(mesh.indices.data(), mesh.indices.size(), mesh.vertexCount)) {
        for (size_t i = 0; i < mesh.indices.size(); ++i) {
            const int32_t index = mesh.indices[i];
            // The unsigned cast turns negative indices into large values, so -1 becomes 4294967295
            // and fails too.
            if (static_cast<uint32_t>(index) >= mesh.vertexCount)
                throw WireError(fmt::format("bad value: index {} at {} outside 0..{}", index, i, mesh.vertexCount));
        }
    }
    return mesh;
}

NodeOp decodeNode(BoundedReader& in, SmallMeshBlocks* shared)
{
    NodeOp node;
    node.id = in.text("node id");
    node.matrix = decodeMatrix(in);
    node.flag = decodeFlag(in, "node flag");
    const auto count = in.value<uint32_t>("mesh count");
    // The count is passed to require at 19 bytes per mesh before reserving space for it.
    in.require(uint64_t{count} * 19, "meshes");
    node.meshes->reserve(std::min(count, kReserveAhead));
    for (uint32_t i = 0; i < count; ++i)
        node.meshes->push_back(decodeMeshBody(in, shared));
    return node;
}

DuplicateOp decodeDuplicate(BoundedReader& in)
{
    DuplicateOp dup;
    dup.sourceId = in.text("source node id");
    dup.newId = in.text("new node id");
    dup.matrix = decodeMatrix(in);
    dup.flag = decodeFlag(in, "duplicate flag");
    return dup;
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
    m.properties.reserve(std::min(count, kReserveAhead));
    for (uint32_t i = 0; i < count; ++i) {
        MaterialProperty p;
        p.name = in.text("property name");
        const auto kind = in.value<uint8_t>("property kind");
        // An unknown kind byte reaches default and throws.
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

// Returns null for empty arrays and for arrays of kSmallMesh bytes or more, so the caller
// allocates its own block.
std::byte* SmallMeshBlocks::take(size_t bytes, uint64_t remaining, std::shared_ptr<MeshBlock>& owner)
{
    if (bytes == 0 || bytes >= kSmallMesh)
        return nullptr;
    if (!block_ || block_->size() - used_ < bytes) {
        // A new shared block grows with the frame bytes already received and is capped by
        // kBlockBytes and by what the frame still holds: with frameLength_ 1000, remaining 900 and
        // 40 bytes wanted, received is 100 and the block is min(kBlockBytes, 900, 100) bytes. The
        // unused tail of the old block is left behind.
        const uint64_t received = frameLength_ - remaining;
        block_ = MeshBlock::allocate(static_cast<size_t>(std::min<uint64_t>({kBlockBytes, remaining, std::max<uint64_t>(bytes, received)})));
        used_ = 0;
    }
    std::byte* at = block_->data() + used_;
    used_ += bytes;
    // Each mesh's arrays hold a reference to the shared block, so it lives as long as any of them.
    owner = block_;
    return at;
}

StreamOp decodeStreamOp(BoundedReader& in, SmallMeshBlocks* shared)
{
    const auto code = in.value<uint8_t>("operation");
    switch (static_cast<OpCode>(code)) {
    case OpCode::Node:
        return decodeNode(in, shared);
    case OpCode::Duplicate:
        return decodeDuplicate(in);
    case OpCode::Delete:
        return DeleteOp{in.text("node id")};
    case OpCode::NodeBegin: {
        NodeBeginOp begin;
        begin.id = in.text("node id");
        begin.matrix = decodeMatrix(in);
        begin.flag = decodeFlag(in, "node flag");
        return begin;
    }
    case OpCode::Mesh:
        return decodeMeshBody(in, shared);
    case OpCode::NodeEnd:
        return NodeEndOp{};
    }
    // Codes outside the enum fall through the switch to here.
    throw WireError(fmt::format("bad value: unknown operation {}", code));
}

// Only whole operations are accepted here; NodeBegin, Mesh and NodeEnd pieces throw.
Op decodeOp(BoundedReader& in)
{
    StreamOp op = decodeStreamOp(in);
    if (auto* node = std::get_if<NodeOp>(&op))
        return std::move(*node);
    if (auto* dup = std::get_if<DuplicateOp>(&op))
        return std::move(*dup);
    if (auto* del = std::get_if<DeleteOp>(&op))
        return std::move(*del);
    throw WireError("bad value: a streamed node piece where a whole operation belongs");
}

std::vector<Op> decodeOps(BoundedReader& in)
{
    const auto count = in.value<uint32_t>("operation count");
    // The count is passed to require at 5 bytes per operation before reserving.
    in.require(uint64_t{count} * 5, "operations");
    std::vector<Op> ops;
    ops.reserve(std::min(count, kReserveAhead));
    for (uint32_t i = 0; i < count; ++i)
        ops.push_back(decodeOp(in));
    return ops;
}

// The commit must use up the input exactly; leftover bytes throw.
Commit decodeCommit(BoundedReader& in)
{
    Commit commit;
    commit.session = in.value<uint64_t>("session");
    commit.seq = in.value<uint64_t>("batch number");
    commit.document = in.text("document");
    const auto materials = in.value<uint32_t>("material count");
    // The count is passed to require at 13 bytes per material before reserving.
    in.require(uint64_t{materials} * 13, "materials");
    commit.materials.reserve(std::min(materials, kReserveAhead));
    for (uint32_t i = 0; i < materials; ++i)
        commit.materials.push_back(decodeMaterial(in));
    if (in.remaining() != 0)
        throw WireError(fmt::format("wrong length: {} bytes left over after the commit", in.remaining()));
    return commit;
}

} // namespace q7wire
