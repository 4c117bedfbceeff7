/*
 * Serialises operations, materials and commits into a ScatterBuffer in the exact field order
 * OpDecoder reads them: single bytes for codes, kinds and flags, length-prefixed text through
 * appendText, and fixed-size values through appendValue. Whole operations go through OpWriter,
 * which std::visit calls with the active alternative of Op; streamed nodes are written piecewise
 * with encodeNodeBegin, encodeMesh and encodeNodeEnd. A mesh writes its kind, material, flags,
 * counts and presence flags before any array, so the reader knows the total array size up front.
 * Counts are written as 32-bit values.
 */
#include "q7wire/OpEncoder.h"

#include "q7wire/WireFormat.h"

namespace q7wire {

namespace {

// Raw float bytes in host layout, read back by decodeMatrix.
void encodeMatrix(ScatterBuffer& out, const Matrix16& m)
{
    out.append(m.data(), sizeof(float) * m.size());
}

// Sizes first, so a reader can place all arrays of the mesh in one block.
void encodeMeshBody(ScatterBuffer& out, const MeshView& mesh)
{
    const size_t v = mesh.vertexCount;
    out.appendValue(static_cast<uint8_t>(mesh.kind));
    out.appendText(mesh.material);
    out.appendValue(mesh.flags);
    out.appendValue(mesh.vertexCount);
    // Triangle meshes always write an index count of 0, which the decoder requires, and send no
    // index array.
    out.appendValue(mesh.kind == MeshKind::Indexed ? mesh.indexCount : uint32_t{0});
    // Presence flags follow from non-null pointers, and the matching arrays are written only when
    // set.
    out.appendValue(static_cast<uint8_t>(mesh.normals != nullptr));
    out.appendValue(static_cast<uint8_t>(mesh.uvs != nullptr));
    // Positions are always written, three floats per vertex.
    out.appendBlock(mesh.positions, 3 * v * sizeof(float));
    if (mesh.normals)
        out.appendBlock(mesh.normals, 3 * v * sizeof(float));
    if (mesh.uvs)
        out.appendBlock(mesh.uvs, 2 * v * sizeof(float));
    if (mesh.kind == MeshKind::Indexed)
        out.appendBlock(mesh.indices, size_t{mesh.indexCount} * sizeof(int32_t));
}

// One overload per Op alternative; each writes its operation code first.
struct OpWriter {
    ScatterBuffer& out;
    void operator()(const NodeOp& node) const
    {
        out.appendValue(static_cast<uint8_t>(OpCode::Node));
        out.appendText(node.id);
        encodeMatrix(out, node.matrix);
        out.appendValue(static_cast<uint8_t>(node.flag));
        // The mesh count is written before the meshes, matching the loop in decodeNode.
        out.appendValue(static_cast<uint32_t>(node.meshes->size()));
        for (const MeshData& mesh : *node.meshes)
            encodeMeshBody(out, viewOf(mesh));
    }
    void operator()(const DuplicateOp& dup) const
    {
        out.appendValue(static_cast<uint8_t>(OpCode::Duplicate));
        out.appendText(dup.sourceId);
        out.appendText(dup.newId);
        encodeMatrix(out, dup.matrix);
        out.appendValue(static_cast<uint8_t>(dup.flag));
    }
    void operator()(const DeleteOp& del) const
    {
        out.appendValue(static_cast<uint8_t>(OpCode::Delete));
        out.appendText(del.id);
    }
};

} // namespace

void encodeMaterial(ScatterBuffer& out, const MaterialState& material)
{
    out.appendText(material.key);
    out.appendValue(material.type);
    out.appendValue(static_cast<uint8_t>(material.added));
    out.appendValue(static_cast<uint32_t>(material.properties.size()));
    for (const MaterialProperty& p : material.properties) {
        out.appendText(p.name);
        // The kind byte goes before the value; any alternative that is neither string nor int32 is
        // written as float.
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            out.appendValue(static_cast<uint8_t>(ValueKind::String));
            out.appendText(*s);
        } else if (const auto* i = std::get_if<int32_t>(&p.value)) {
            out.appendValue(static_cast<uint8_t>(ValueKind::Int));
            out.appendValue(*i);
        } else {
            out.appendValue(static_cast<uint8_t>(ValueKind::Float));
            out.appendValue(std::get<float>(p.value));
        }
    }
}

void encodeOp(ScatterBuffer& out, const Op& op)
{
    std::visit(OpWriter{out}, op);
}

void encodeOps(ScatterBuffer& out, const std::vector<Op>& ops)
{
    // The count prefix lets decodeOps know how many operations follow.
    out.appendValue(static_cast<uint32_t>(ops.size()));
    for (const Op& op : ops)
        encodeOp(out, op);
}

// Writes only the node header; meshes and the end marker are sent by separate calls.
void encodeNodeBegin(ScatterBuffer& out, const NodeBeginOp& begin)
{
    out.appendValue(static_cast<uint8_t>(OpCode::NodeBegin));
    out.appendText(begin.id);
    encodeMatrix(out, begin.matrix);
    out.appendValue(static_cast<uint8_t>(begin.flag));
}

void encodeMesh(ScatterBuffer& out, const MeshView& mesh)
{
    out.appendValue(static_cast<uint8_t>(OpCode::Mesh));
    encodeMeshBody(out, mesh);
}

void encodeNodeEnd(ScatterBuffer& out)
{
    out.appendValue(static_cast<uint8_t>(OpCode::NodeEnd));
}

// Nothing is written after the materials, since decodeCommit rejects leftover bytes.
void encodeCommit(ScatterBuffer& out, const Commit& commit)
{
    out.appendValue(commit.session);
    out.appendValue(commit.seq);
    out.appendText(commit.document);
    out.appendValue(static_cast<uint32_t>(commit.materials.size()));
    for (const MaterialState& m : commit.materials)
        encodeMaterial(out, m);
}

} // namespace q7wire
