// Node calls of Q7Plugin.h and Q7SendRaw. Arrays are copied once, into the session's batch; the
// batch is then written to the stream from there.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "q7wire/WideText.h"

#include <algorithm>

using namespace q7plugin;
using nlohmann::json;

namespace {

std::string text(const wchar_t* value)
{
    return q7wire::utf8FromWide(value);
}

q7wire::Matrix16 matrixFrom(const float* values, const char* function)
{
    q7wire::Matrix16 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (values)
        std::copy(values, values + 16, m.begin());
    else
        logError("{}: no matrix; the identity is used", function);
    return m;
}

// Copies the indices and checks each against the vertex count in the same pass.
bool copyIndices(const int* source, size_t count, int vertexCount, q7wire::PodArray<int32_t>& out)
{
    out = q7wire::PodArray<int32_t>(count);
    bool inRange = true;
    const auto limit = static_cast<uint32_t>(vertexCount);
    for (size_t i = 0; i < count; ++i) {
        const int32_t index = source[i];
        inRange &= static_cast<uint32_t>(index) < limit;
        out[i] = index;
    }
    return inRange;
}

} // namespace

Q7PLUGIN_API int MaxBeginNode(SessionHandle s, const wchar_t* nodeId, const float* matrix16, bool flag)
{
    return sessionCall("MaxBeginNode", s,
                       [&] {
                           return json{{"nodeId", journalText(nodeId)}, {"matrix", journalFloats(matrix16, 16)}, {"flag", flag}};
                       },
                       [&](Session& session) {
                           q7wire::NodeOp node;
                           node.id = text(nodeId);
                           node.matrix = matrixFrom(matrix16, "MaxBeginNode");
                           node.flag = flag;
                           return session.beginNode(std::move(node));
                       });
}

Q7PLUGIN_API int MaxEndNode(SessionHandle s)
{
    return sessionCall("MaxEndNode", s, [] { return json::object(); }, [](Session& session) { return session.endNode(); });
}

Q7PLUGIN_API int MaxAddIndexTriangles(SessionHandle s, const wchar_t* materialKey, int vertexCount,
                                      const float* positions, const float* normals, const float* uvs, int indexCount,
                                      const int* indices, int flags)
{
    return sessionCall(
        "MaxAddIndexTriangles", s,
        [&] {
            const long long v = vertexCount;
            return json{{"materialKey", journalText(materialKey)}, {"vertexCount", vertexCount},
                        {"positions", journalFloats(positions, 3 * v)}, {"normals", journalFloats(normals, 3 * v)},
                        {"uvs", journalFloats(uvs, 2 * v)},          {"indexCount", indexCount},
                        {"indices", journalInts(indices, indexCount)}, {"flags", flags}};
        },
        [&](Session& session) {
            const std::string key = text(materialKey);
            if (vertexCount < 0 || indexCount < 0 || indexCount % 3 != 0 || (vertexCount > 0 && !positions) ||
                (indexCount > 0 && !indices)) {
                logError("MaxAddIndexTriangles \"{}\": {} vertices and {} indices do not make triangles; skipped", key,
                         vertexCount, indexCount);
                return kInvalidCall;
            }
            q7wire::MeshData mesh;
            mesh.kind = q7wire::MeshKind::Indexed;
            mesh.material = key;
            mesh.flags = flags;
            mesh.vertexCount = static_cast<uint32_t>(vertexCount);
            const size_t v = mesh.vertexCount;
            if (!copyIndices(indices, static_cast<size_t>(indexCount), vertexCount, mesh.indices)) {
                logError("MaxAddIndexTriangles \"{}\": an index lies outside the {} vertices; skipped", key, vertexCount);
                return kInvalidCall;
            }
            mesh.positions = q7wire::PodArray<float>(positions, 3 * v);
            if (normals)
                mesh.normals = q7wire::PodArray<float>(normals, 3 * v);
            if (uvs)
                mesh.uvs = q7wire::PodArray<float>(uvs, 2 * v);
            return session.addMesh(std::move(mesh));
        });
}

Q7PLUGIN_API int MaxAddTriangles(SessionHandle s, const wchar_t* materialKey, int triangleCount,
                                 const float* cornerPositions, const float* cornerNormals, const float* cornerUvs,
                                 int flags)
{
    return sessionCall(
        "MaxAddTriangles", s,
        [&] {
            const long long t = triangleCount;
            return json{{"materialKey", journalText(materialKey)}, {"triangleCount", triangleCount},
                        {"positions", journalFloats(cornerPositions, 9 * t)},
                        {"normals", journalFloats(cornerNormals, 9 * t)}, {"uvs", journalFloats(cornerUvs, 6 * t)},
                        {"flags", flags}};
        },
        [&](Session& session) {
            const std::string key = text(materialKey);
            if (triangleCount < 0 || (triangleCount > 0 && !cornerPositions)) {
                logError("MaxAddTriangles \"{}\": {} triangles without positions; skipped", key, triangleCount);
                return kInvalidCall;
            }
            q7wire::MeshData mesh;
            mesh.kind = q7wire::MeshKind::Triangles;
            mesh.material = key;
            mesh.flags = flags;
            mesh.vertexCount = static_cast<uint32_t>(triangleCount) * 3;
            const size_t corners = mesh.vertexCount;
            mesh.positions = q7wire::PodArray<float>(cornerPositions, 3 * corners);
            if (cornerNormals)
                mesh.normals = q7wire::PodArray<float>(cornerNormals, 3 * corners);
            if (cornerUvs)
                mesh.uvs = q7wire::PodArray<float>(cornerUvs, 2 * corners);
            return session.addMesh(std::move(mesh));
        });
}

Q7PLUGIN_API int MaxDuplicateNode(SessionHandle s, const wchar_t* sourceId, const wchar_t* newId,
                                  const float* matrix16, bool flag)
{
    return sessionCall("MaxDuplicateNode", s,
                       [&] {
                           return json{{"sourceId", journalText(sourceId)}, {"newId", journalText(newId)},
                                       {"matrix", journalFloats(matrix16, 16)}, {"flag", flag}};
                       },
                       [&](Session& session) {
                           session.duplicateNode({text(sourceId), text(newId), matrixFrom(matrix16, "MaxDuplicateNode"), flag});
                           return 0;
                       });
}

Q7PLUGIN_API int MaxDeleteNode(SessionHandle s, const wchar_t* nodeId)
{
    return sessionCall("MaxDeleteNode", s, [&] { return json{{"nodeId", journalText(nodeId)}}; },
                       [&](Session& session) {
                           session.deleteNode({text(nodeId)});
                           return 0;
                       });
}

// Ships everything built since the last send as one batch and returns without waiting for the
// renderer; Q7ProcessedSyncConnect tells when it has been applied. Without a mesh stream the
// batch stays in the session for a later send.
Q7PLUGIN_API int Q7SendRaw(SessionHandle s)
{
    return sessionCall("Q7SendRaw", s, [] { return json::object(); }, [&](Session& session) {
        if (session.exportMode())
            return 0;
        Library& library = Library::instance();
        if (!library.stream().usable()) {
            logError("Q7SendRaw: session {} has no mesh stream (Q7InitTesslineClient); its batch is kept", session.id());
            return 8;
        }
        if (session.nodeOpen())
            logWarning("Q7SendRaw: session {} has an open node; it goes with a later batch", session.id());
        auto outgoing = std::make_unique<OutgoingBatch>();
        outgoing->batch = session.takeBatch();
        outgoing->batch.document = library.documentOf(session);
        outgoing->progress = session.progress();
        {
            std::lock_guard lock(outgoing->progress->mutex);
            outgoing->batch.seq = ++outgoing->progress->queued;
        }
        if (auto refused = library.stream().enqueue(std::move(outgoing))) {
            std::lock_guard lock(refused->progress->mutex);
            refused->progress->failed = true;
            logError("Q7SendRaw: the mesh stream closed; batch {} of session {} is lost", refused->batch.seq, session.id());
            return 8;
        }
        return 0;
    });
}
