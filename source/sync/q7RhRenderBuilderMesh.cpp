// The mesh half of RhinoRenderBuilder: one walker mesh becomes one indexed triangle mesh of the
// renderer node the caller has opened. Runs on the batch executor's worker.
#include "q7RhRenderBuilder.h"

#include <cmath>

#include "RhRdkTexture.h"
#include "geometry/q7LengthUnit.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"
#include "sync/q7MappingChannel.h"

namespace {

// Returns null both for a null material and when the diffuse child slot holds nothing that is a
// CRhRdkTexture.
const CRhRdkTexture* diffuseTexture(const CRhRdkMaterial* material)
{
    if (!material)
        return nullptr;
    return dynamic_cast<const CRhRdkTexture*>(material->GetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse));
}

using FloatArray = RhinoRenderBuilder::MeshArray<float>;

// The mesh's own texture coordinates, one (u, v) per vertex; zeros where it has none.
FloatArray ownCoordinates(const ON_Mesh& mesh)
{
    // The result always has 2 * VertexCount floats, whatever m_T holds. For example, 4 vertices
    // with 2 texture coordinates give 8 floats, of which entries 4 through 7 are zero.
    const int vertices = mesh.VertexCount();
    FloatArray uv(static_cast<size_t>(vertices) * 2);
    // Only as many pairs as both arrays have are copied, so a short or empty m_T is never read
    // past its end.
    const int n = std::min(vertices, mesh.m_T.Count());
    for (int i = 0; i < n; ++i) {
        uv[2 * i] = mesh.m_T[i].x;
        uv[2 * i + 1] = mesh.m_T[i].y;
    }
    std::fill(uv.begin() + 2 * n, uv.end(), 0.0f);
    return uv;
}

// Zeros for every vertex.
FloatArray zeroCoordinates(const ON_Mesh& mesh)
{
    // Used where a projection gives no per-vertex coordinates, so the renderer still gets one (0,
    // 0) pair per vertex.
    return FloatArray(static_cast<size_t>(mesh.VertexCount()) * 2, 0.0f);
}

// Positions scaled in single precision; normals as they are, zero where the mesh has none.
void scaledVertices(const ON_Mesh& mesh, float s, float* positions, float* normals)
{
    // positions and normals must each hold 3 * VertexCount floats. Positions are scaled in float:
    // with s = 0.1, x = 250 becomes 25.
    const int vertices = mesh.VertexCount();
    for (int i = 0; i < vertices; ++i) {
        const ON_3fPoint& p = mesh.m_V[i];
        positions[3 * i] = p.x * s;
        positions[3 * i + 1] = p.y * s;
        positions[3 * i + 2] = p.z * s;
    }
    // Normals beyond m_N's count are written as zero, which keeps the normals buffer as long as
    // the positions.
    const int withNormal = std::min(vertices, mesh.m_N.Count());
    for (int i = 0; i < withNormal; ++i) {
        normals[3 * i] = mesh.m_N[i].x;
        normals[3 * i + 1] = mesh.m_N[i].y;
        normals[3 * i + 2] = mesh.m_N[i].z;
    }
    std::fill(normals + 3 * withNormal, normals + 3 * vertices, 0.0f);
}

// The double-precision vertices transformed, then scaled; normals by the surface-normal transform,
// made unit length.
void transformedVertices(const ON_Mesh& mesh, const ON_Xform& xform, double s, float* positions, float* normals)
{
    // Uses the same buffer sizes as scaledVertices. The transform and the scale are applied in
    // double precision before narrowing to float.
    const int vertices = mesh.VertexCount();
    const ON_3dPointArray& exact = mesh.DoublePrecisionVertices();
    ON_Xform normalXform;
    const double determinant = xform.GetSurfaceNormalXform(normalXform);
    for (int i = 0; i < vertices; ++i) {
        ON_3dPoint p = exact[i];
        p.Transform(xform);
        positions[3 * i] = static_cast<float>(p.x * s);
        positions[3 * i + 1] = static_cast<float>(p.y * s);
        positions[3 * i + 2] = static_cast<float>(p.z * s);

        // A vertex without a normal goes through the same steps from the zero vector.
        ON_3dVector n = ON_3dVector::ZeroVector;
        if (i < mesh.m_N.Count())
            n = ON_3dVector(mesh.m_N[i].x, mesh.m_N[i].y, mesh.m_N[i].z);
        n.Transform(normalXform);
        // A mirroring transform turns the faces inside out: the normals follow.
        if (determinant != 0)
            n *= determinant;
        // Unitize removes any length the transform or the determinant added. For example, a mirror
        // in x has determinant -1: normal (0, 0, 1) passes through the normal transform unchanged,
        // and the multiplication turns it into (0, 0, -1).
        n.Unitize();
        normals[3 * i] = static_cast<float>(n.x);
        normals[3 * i + 1] = static_cast<float>(n.y);
        normals[3 * i + 2] = static_cast<float>(n.z);
    }
}

} // namespace

// The factor is read from the document's current model units on each call.
float RhinoRenderBuilder::unitScale() const { return centimetresPerModelUnit(doc->ModelUnits()); }

const CRhRdkMaterial* RhinoRenderBuilder::defaultMaterial() const { return defaultMaterialSource->getDefaultMaterial(); }

bool RhinoRenderBuilder::searchMappingChannel(const CRhinoObject& object, const CRhRdkMaterial* material,
                                              CRhinoTextureMapping& mapping, ON_MappingChannel& channel) const
{
    // The leading :: reaches the namespace-scope function of the same name; without it, the call
    // would resolve to this member and recurse.
    return ::searchMappingChannel(object, material, mapping, channel);
}

void RhinoRenderBuilder::reportMappingChannels(const CRhinoObject& object) const
{
    // Only the mapping reference of the default render app is checked; an object without one, or
    // with a single channel, reports nothing.
    const ON_MappingRef* ref = object.Attributes().m_rendering_attributes.MappingRef(RhinoApp().GetDefaultRenderApp());
    if (ref && ref->m_mapping_channels.Count() > 1)
        multiChannelCallback();
}

void RhinoRenderBuilder::sendMesh(const CRhinoObject& object, ON_MeshWrapper& wrapper, const CRhRdkMaterial* material)
{
    sendMeshTransformed(object, wrapper, material, nullptr);
}

void RhinoRenderBuilder::sendMesh(const CRhinoObject& object, ON_MeshWrapper& wrapper, const CRhRdkMaterial* material,
                                  const ON_Xform& xform)
{
    sendMeshTransformed(object, wrapper, material, &xform);
}

void RhinoRenderBuilder::sendMeshTransformed(const CRhinoObject& object, ON_MeshWrapper& wrapper,
                                             const CRhRdkMaterial* material, const ON_Xform* xform)
{
    reportMappingChannels(object);
    // The material first, so that the renderer has it before a mesh names it.
    if (material)
        exportMaterial(*material, false);
    const float s = unitScale();
    // Coordinates are computed before the mesh is read, because computeUVs may store a copy
    // carrying projected coordinates in wrapper.modified.
    const FloatArray uv = computeUVs(object, wrapper, material);

    const ON_Mesh* mesh = wrapper.get();
    // When the normal count differs from the vertex count, the wrapper's triangulatedCopy supplies
    // the vertices, normals and faces instead.
    if (mesh->m_N.Count() != mesh->m_V.Count())
        mesh = wrapper.triangulatedCopy().get();

    // Three floats per vertex of the mesh actually sent, as scaledVertices and transformedVertices
    // require.
    FloatArray positions(static_cast<size_t>(mesh->VertexCount()) * 3);
    FloatArray normals(positions.size());
    if (xform)
        transformedVertices(*mesh, *xform, s, positions.data(), normals.data());
    else
        scaledVertices(*mesh, s, positions.data(), normals.data());
    addIndexTriangles(object, *mesh, material, positions, normals, uv);
}

FloatArray RhinoRenderBuilder::computeUVs(const CRhinoObject& object, ON_MeshWrapper& wrapper,
                                          const CRhRdkMaterial* material)
{
    FloatArray uv;
    // A mesh already held in modified is written to directly; otherwise a copy is made only if the
    // projection has to edit a mesh.
    if (wrapper.modified) {
        uv = computeUVsInPlace(object, *wrapper.modified, material);
    } else {
        std::shared_ptr<ON_Mesh> copy;
        uv = computeUVsOnCopy(object, *wrapper.get(), material, copy);
        // The vertices, normals and faces sent are those of the mesh the coordinates belong to.
        if (copy)
            wrapper.modified = std::move(copy);
    }
    // The v of every (u, v) pair is negated in every mode, so (0.25, 0.75) becomes (0.25, -0.75).
    for (size_t i = 1; i < uv.size(); i += 2)
        uv[i] = -uv[i];
    return uv;
}

FloatArray RhinoRenderBuilder::computeUVsOnCopy(const CRhinoObject& object, const ON_Mesh& source,
                                                const CRhRdkMaterial* material, std::shared_ptr<ON_Mesh>& copy)
{
    // The copy is made only when editable is called, so source is never written and copy stays
    // empty when no projection edits a mesh.
    return projectedCoordinates(object, source, material, [&]() -> ON_Mesh& {
        copy = std::make_shared<ON_Mesh>(source);
        return *copy;
    });
}

FloatArray RhinoRenderBuilder::computeUVsInPlace(const CRhinoObject& object, ON_Mesh& copy,
                                                 const CRhRdkMaterial* material)
{
    return projectedCoordinates(object, copy, material, [&]() -> ON_Mesh& { return copy; });
}

FloatArray RhinoRenderBuilder::projectedCoordinates(const CRhinoObject& object, const ON_Mesh& mesh,
                                                    const CRhRdkMaterial* material,
                                                    const std::function<ON_Mesh&()>& editable)
{
    // Without a diffuse texture, the mesh's own coordinates are used and no statistic is reported.
    const CRhRdkTexture* texture = diffuseTexture(material);
    if (!texture)
        return ownCoordinates(mesh);

    using Mode = CRhRdkTexture::ProjectionModes;
    using Stat = Q7::Stats::TextureMapping;
    const int vertices = mesh.VertexCount();
    switch (texture->ProjectionMode()) {
    case Mode::MappingChannel: {
        CRhinoTextureMapping mapping;
        ON_MappingChannel channel;
        // When no mapping channel is found, the mesh's own coordinates are returned and no
        // statistic is reported.
        if (!searchMappingChannel(object, material, mapping, channel))
            return ownCoordinates(mesh);
        if (const auto stat = mappingTypeStat(mapping.m_type))
            statsCallback(*stat);
#if Q7_RHINO_VERSION == 6
        // The Rhino 6 build reports the statistic but does not apply the mapping.
        return ownCoordinates(mesh);
#else
        ON_Mesh& target = editable();
        // The mapping is written into the editable mesh with the channel's object transform, then
        // read back as that mesh's own coordinates.
        target.SetTextureCoordinatesEx(mapping, &channel.m_object_xform, false, true);
        return ownCoordinates(target);
#endif
    }
    case Mode::Wcs: {
        // World x and y become u and v: vertex (3, 4, 7) gives (3, 4), which computeUVs then turns
        // into (3, -4).
        FloatArray uv(static_cast<size_t>(vertices) * 2);
        for (int i = 0; i < vertices; ++i) {
            uv[2 * i] = mesh.m_V[i].x;
            uv[2 * i + 1] = mesh.m_V[i].y;
        }
        statsCallback(Stat::Wcs);
        return uv;
    }
    case Mode::Emap:
        statsCallback(Stat::Emap);
        return zeroCoordinates(mesh);
    case Mode::WcsBox: {
        FloatArray uv(static_cast<size_t>(vertices) * 2);
        for (int i = 0; i < vertices; ++i) {
            const ON_3fPoint& v = mesh.m_V[i];
            ON_3dVector normal = ON_3dVector::ZeroVector;
            if (i < mesh.m_N.Count())
                normal = ON_3dVector(mesh.m_N[i].x, mesh.m_N[i].y, mesh.m_N[i].z);
            // Each vertex goes through WcsBoxMapping together with its normal, which is the zero
            // vector where the mesh has none; only x and y of the result are kept.
            const ON_3dPoint p = texture->WcsBoxMapping(ON_3dPoint(v.x, v.y, v.z), normal);
            uv[2 * i] = static_cast<float>(p.x);
            uv[2 * i + 1] = static_cast<float>(p.y);
        }
        statsCallback(Stat::WcsBox);
        return uv;
    }
    case Mode::Screen:
        statsCallback(Stat::Screen);
        return zeroCoordinates(mesh);
    default:
        // Any other mode gives zeros and reports nothing.
        return zeroCoordinates(mesh);
    }
}

void RhinoRenderBuilder::addIndexTriangles(const CRhinoObject& object, const ON_Mesh& mesh,
                                           const CRhRdkMaterial* material, const FloatArray& positions,
                                           const FloatArray& normals, const FloatArray& uv)
{
    const std::wstring_view key = getRdkMtlId(material);
    MeshArray<int> indices;
    const int skipped = buildTriangleIndices(mesh, indices);
    if (skipped > 0)
        Q7_LOG_WARN("Object {}: {} faces name vertices the mesh does not have; they are left out", object.Id(), skipped);
    // The vertex count is derived from the positions buffer, at three floats per vertex.
    const int vertexCount = static_cast<int>(positions.size() / 3);
    MaxAddIndexTriangles(session, key.data(), vertexCount, positions.data(), normals.data(), uv.data(),
                         static_cast<int>(indices.size()), indices.data(), 0);
}

// Returns the number of faces left out. indices ends with three entries per triangle and six per
// quad that were kept.
int RhinoRenderBuilder::buildTriangleIndices(const ON_Mesh& mesh, MeshArray<int>& indices)
{
    const int faces = mesh.FaceCount();
    // Sized once for quads throughout, then cut to what was written: the pages of a large array
    // that no index reaches are never touched.
    indices.resize(static_cast<size_t>(std::max(faces, 0)) * 6);
    int* out = indices.data();
    // A negative VertexCount clamps to 0, and every face is then left out.
    const auto vertices = static_cast<unsigned>(std::max(mesh.VertexCount(), 0));
    int skipped = 0;
    for (int f = 0; f < faces; ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        const int a = face.vi[0], b = face.vi[1], c = face.vi[2], d = face.vi[3];
        // A negative index turns into a large unsigned one.
        if (static_cast<unsigned>(a) >= vertices || static_cast<unsigned>(b) >= vertices ||
            static_cast<unsigned>(c) >= vertices || static_cast<unsigned>(d) >= vertices) {
            ++skipped;
            continue;
        }
        // An openNURBS triangle repeats its third index as its fourth, so only a, b and c are
        // written.
        if (face.IsTriangle()) {
            out[0] = a, out[1] = b, out[2] = c;
            out += 3;
            continue;
        }
        // Split along the shorter diagonal; a tie takes a-c.
        const double p = mesh.m_V[a].DistanceToSquared(mesh.m_V[c]);
        const double q = mesh.m_V[b].DistanceToSquared(mesh.m_V[d]);
        // For example, squared lengths of 2 for a-c and 8 for b-d give (a, b, c) and (a, c, d),
        // and both triangles keep the face's winding.
        if (p <= q)
            out[0] = a, out[1] = b, out[2] = c, out[3] = a, out[4] = c, out[5] = d;
        else
            out[0] = b, out[1] = c, out[2] = d, out[3] = b, out[4] = d, out[5] = a;
        out += 6;
    }
    // Trims indices to the entries actually written, which is fewer when faces were triangles or
    // left out.
    indices.resize(static_cast<size_t>(out - indices.data()));
    return skipped;
}
