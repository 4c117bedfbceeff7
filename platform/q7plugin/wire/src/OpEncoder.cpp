#include "q7wire/OpEncoder.h"

#include "q7wire/WireFormat.h"

namespace q7wire {

namespace {

void encodeMatrix(ScatterBuffer& out, const Matrix16& m)
{
    out.append(m.data(), sizeof(float) * m.size());
}

void encodeMesh(ScatterBuffer& out, const MeshData& mesh)
{
    out.appendValue(static_cast<uint8_t>(mesh.kind));
    out.appendText(mesh.material);
    out.appendValue(mesh.flags);
    out.appendValue(mesh.vertexCount);
    out.appendValue(static_cast<uint8_t>(!mesh.normals.empty()));
    out.appendValue(static_cast<uint8_t>(!mesh.uvs.empty()));
    out.appendBlock(mesh.positions.data(), mesh.positions.bytes());
    out.appendBlock(mesh.normals.data(), mesh.normals.bytes());
    out.appendBlock(mesh.uvs.data(), mesh.uvs.bytes());
    if (mesh.kind == MeshKind::Indexed) {
        out.appendValue(static_cast<uint32_t>(mesh.indices.size()));
        out.appendBlock(mesh.indices.data(), mesh.indices.bytes());
    }
}

struct OpWriter {
    ScatterBuffer& out;
    void operator()(const NodeOp& node) const
    {
        out.appendValue(static_cast<uint8_t>(OpCode::Node));
        out.appendText(node.id);
        encodeMatrix(out, node.matrix);
        out.appendValue(static_cast<uint8_t>(node.flag));
        out.appendValue(static_cast<uint32_t>(node.meshes->size()));
        for (const MeshData& mesh : *node.meshes)
            encodeMesh(out, mesh);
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
    out.appendValue(static_cast<uint32_t>(ops.size()));
    for (const Op& op : ops)
        encodeOp(out, op);
}

void encodeBatch(ScatterBuffer& out, const Batch& batch)
{
    out.appendValue(batch.session);
    out.appendValue(batch.seq);
    out.appendText(batch.document);
    out.appendValue(static_cast<uint32_t>(batch.materials.size()));
    for (const MaterialState& m : batch.materials)
        encodeMaterial(out, m);
    encodeOps(out, batch.ops);
}

} // namespace q7wire
