// Node calls of Q7Plugin.h and Q7SendRaw. Arrays are copied once, into the session's batch; the
// batch is then written to the stream from there.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "q7wire/IndexRange.h"
#include "q7wire/WideText.h"

#include <algorithm>

using namespace q7plugin;
using nlohmann::json;

namespace {

// Starts from the identity and, when `values` is non-null, overwrites it with exactly 16 floats. A
// null matrix is logged, but the call goes on with the identity instead of failing.
q7wire::Matrix16 matrixFrom(const float* values, const char* function)
{
    q7wire::Matrix16 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (values)
        std::copy(values, values + 16, m.begin());
    else
        logError("{}: no matrix; the identity is used", function);
    return m;
}

// The library's one stream client, used by all sessions.
StreamClient& stream()
{
    return Library::instance().stream();
}

} // namespace

Q7PLUGIN_API int MaxBeginNode(SessionHandle s, const wchar_t* nodeId, const float* matrix16, bool flag)
{
    return sessionCall("MaxBeginNode", s,
                       [&] {
                           return json{{"nodeId", journalText(nodeId)}, {"matrix", journalFloats(matrix16, 16)}, {"flag", flag}};
                       },
                       [&](Session& session) {
                           // The node id, the matrix and the flag travel together as one node
                           // description. The session's result is the call's result.
                           return session.beginNode({text(nodeId), matrixFrom(matrix16, "MaxBeginNode"), flag}, stream());
                       });
}

Q7PLUGIN_API int MaxEndNode(SessionHandle s)
{
    return sessionCall("MaxEndNode", s, [] { return json::object(); }, [](Session& session) { return session.endNode(stream()); });
}

Q7PLUGIN_API int MaxAddIndexTriangles(SessionHandle s, const wchar_t* materialKey, int vertexCount,
                                      const float* positions, const float* normals, const float* uvs, int indexCount,
                                      const int* indices, int flags)
{
    return sessionCall(
        "MaxAddIndexTriangles", s,
        [&] {
            // Widened to long long so that 3 * v cannot overflow int for the journal's array
            // lengths. For example, 1,000,000,000 vertices give 3,000,000,000 floats.
            const long long v = vertexCount;
            return json{{"materialKey", journalText(materialKey)}, {"vertexCount", vertexCount},
                        {"positions", journalFloats(positions, 3 * v)}, {"normals", journalFloats(normals, 3 * v)},
                        {"uvs", journalFloats(uvs, 2 * v)},          {"indexCount", indexCount},
                        {"indices", journalInts(indices, indexCount)}, {"flags", flags}};
        },
        [&](Session& session) {
            const std::string key = text(materialKey);
            // Rejects negative counts, an index count that is not a multiple of 3, and missing
            // positions or indices when their counts are non-zero. For example, 7 indices are
            // rejected. Normals and uvs may be null.
            if (vertexCount < 0 || indexCount < 0 || indexCount % 3 != 0 || (vertexCount > 0 && !positions) ||
                (indexCount > 0 && !indices)) {
                logError("MaxAddIndexTriangles \"{}\": {} vertices and {} indices do not make triangles; skipped", key,
                         vertexCount, indexCount);
                return kInvalidCall;
            }
            // Both counts are known to be non-negative here, so the casts keep their values. With
            // 4 vertices, an index of 4 or -1 makes the whole mesh be skipped. With 0 vertices,
            // any index fails.
            if (!q7wire::indicesBelow(indices, static_cast<size_t>(indexCount), static_cast<uint32_t>(vertexCount))) {
                logError("MaxAddIndexTriangles \"{}\": an index lies outside the {} vertices; skipped", key, vertexCount);
                return kInvalidCall;
            }
            // The caller's arrays are passed by pointer, with the counts checked above.
            return session.addMesh({q7wire::MeshKind::Indexed, key, flags, static_cast<uint32_t>(vertexCount), positions,
                                    normals, uvs, static_cast<uint32_t>(indexCount), indices},
                                   stream());
        });
}

Q7PLUGIN_API int MaxAddTriangles(SessionHandle s, const wchar_t* materialKey, int triangleCount,
                                 const float* cornerPositions, const float* cornerNormals, const float* cornerUvs,
                                 int flags)
{
    return sessionCall(
        "MaxAddTriangles", s,
        [&] {
            // Widened for the same reason as in MaxAddIndexTriangles: 9 floats per triangle for
            // positions and normals, 6 for uvs.
            const long long t = triangleCount;
            return json{{"materialKey", journalText(materialKey)}, {"triangleCount", triangleCount},
                        {"positions", journalFloats(cornerPositions, 9 * t)},
                        {"normals", journalFloats(cornerNormals, 9 * t)}, {"uvs", journalFloats(cornerUvs, 6 * t)},
                        {"flags", flags}};
        },
        [&](Session& session) {
            const std::string key = text(materialKey);
            // Only positions are required; normals and uvs may be null. There are no indices to
            // check.
            if (triangleCount < 0 || (triangleCount > 0 && !cornerPositions)) {
                logError("MaxAddTriangles \"{}\": {} triangles without positions; skipped", key, triangleCount);
                return kInvalidCall;
            }
            // Each triangle has its own 3 corners: 5 triangles give 15 vertices, with an index
            // count of 0 and no index array.
            return session.addMesh({q7wire::MeshKind::Triangles, key, flags, static_cast<uint32_t>(triangleCount) * 3,
                                    cornerPositions, cornerNormals, cornerUvs, 0, nullptr},
                                   stream());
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
                           // Uses the same matrix fallback as MaxBeginNode: a null matrix
                           // duplicates the node at the identity.
                           return session.duplicateNode({text(sourceId), text(newId), matrixFrom(matrix16, "MaxDuplicateNode"), flag},
                                                        stream());
                       });
}

Q7PLUGIN_API int MaxDeleteNode(SessionHandle s, const wchar_t* nodeId)
{
    return sessionCall("MaxDeleteNode", s, [&] { return json{{"nodeId", journalText(nodeId)}}; },
                       [&](Session& session) {
                           return session.deleteNode({text(nodeId)}, stream());
                       });
}

// Ends the session's batch: the renderer applies everything streamed since the last send, with
// the materials touched since then, as one batch. Returns without waiting for it;
// Q7ProcessedSyncConnect tells when it has been applied. Without a mesh stream everything stays
// in the session for a later send.
Q7PLUGIN_API int Q7SendRaw(SessionHandle s)
{
    return sessionCall("Q7SendRaw", s, [] { return json::object(); }, [&](Session& session) {
        // An export session never commits here. It returns 0, and its ops stay for SaveToFile.
        if (session.exportMode())
            return 0;
        if (session.nodeOpen())
            logWarning("Q7SendRaw: session {} has an open node; it goes with a later batch", session.id());
        // Commits against the document the library holds for this session. A non-zero code from
        // the commit is returned unchanged.
        const int code = session.commit(Library::instance().documentOf(session), stream());
        if (code != 0)
            logError("Q7SendRaw: session {} has no usable mesh stream (Q7InitTesslineClient); its batch is kept", session.id());
        return code;
    });
}
