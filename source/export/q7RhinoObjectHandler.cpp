/*
 * Produces the renderer's triangle data for one mesh. exportTextureCoordinates picks per-vertex
 * texture coordinates from the material's diffuse texture. addMesh and addMeshXform first make the
 * vertex normals match the vertices, then build per-vertex positions scaled by the exporter's unit
 * factor; addMeshXform also applies a transform to points and normals. addTriangles expands these
 * arrays to one entry per face corner and sends them under the material's key. The mesh is changed
 * in place: normals may be computed, texture coordinates recomputed, and in addMeshXform vertices
 * and normals transformed.
 */
#include "q7RhinoObjectHandler.h"

#include <stdexcept>

#include "RhRdkTexture.h"
#include "RhRdkUuid.h"
#include "export/q7RhinoExporterSub.h"
#include "logging/q7Logging.h"
#include "logging/q7RhinoLogFormatters.h"
#include "sync/q7MappingChannel.h"

namespace {

// Copies the mesh's own texture coordinates. When the mesh has fewer coordinates than vertices
// (none at all, say), the remaining pairs keep the zeros uv was filled with. uv must hold 2 ×
// VertexCount floats.
void fillFromMeshCoordinates(const ON_Mesh& mesh, std::vector<float>& uv)
{
    const int count = std::min(mesh.m_T.Count(), mesh.VertexCount());
    for (int i = 0; i < count; ++i) {
        uv[2 * i] = mesh.m_T[i].x;
        uv[2 * i + 1] = mesh.m_T[i].y;
    }
}

// Normals are needed per vertex, by the texture projection of mode 4 as well as by the renderer:
// a mesh that lacks them gets computed ones instead of ending its model.
void ensureVertexNormals(const CRhinoObject& object, ON_Mesh& mesh)
{
    // With exactly one normal per vertex the mesh is left untouched.
    if (mesh.m_N.Count() == mesh.VertexCount())
        return;
    Q7_LOG_WARN("Mesh of object {} has {} normals for {} vertices: normals computed", object.Id(), mesh.m_N.Count(),
                mesh.VertexCount());
    // Recomputing may still leave the counts unequal, and the caller then gets std::runtime_error.
    if (!mesh.ComputeVertexNormals() || mesh.m_N.Count() != mesh.VertexCount())
        throw std::runtime_error("Vertex count don't match normal count!");
}

} // namespace

std::vector<float> exportTextureCoordinates(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material)
{
    // Only a diffuse child that is an RDK texture selects a projection. No material, or a child of
    // another type, falls back to the mesh's own coordinates.
    const CRhRdkTexture* texture =
        material ? dynamic_cast<const CRhRdkTexture*>(material->GetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse))
                 : nullptr;
    if (texture && texture->ProjectionMode() == CRhRdkTexture::ProjectionModes::MappingChannel) {
#if Q7_RHINO_VERSION >= 7
        // Built only for Rhino 7 and later. On older builds a mapping-channel texture uses
        // whatever coordinates the mesh already carries.
        CRhinoTextureMapping mapping;
        ON_MappingChannel channel;
        // When no mapping is found for the object and material, the mesh keeps its coordinates.
        if (searchMappingChannel(object, material, mapping, channel))
            mesh.SetTextureCoordinatesEx(mapping, &channel.m_object_xform, false, true);
#endif
    }

    // Sized after the mapping, whose seam check may have added vertices.
    const int vertexCount = mesh.VertexCount();
    std::vector<float> uv(2 * static_cast<size_t>(vertexCount), 0.0f);
    if (!texture) {
        fillFromMeshCoordinates(mesh, uv);
    } else {
        switch (texture->ProjectionMode()) {
        case CRhRdkTexture::ProjectionModes::MappingChannel:
            fillFromMeshCoordinates(mesh, uv);
            break;
        // Wcs projects onto the world XY plane: a vertex at (3, 4, 7) gets (3, 4) before the
        // negation below.
        case CRhRdkTexture::ProjectionModes::Wcs:
            for (int i = 0; i < vertexCount; ++i) {
                uv[2 * i] = mesh.m_V[i].x;
                uv[2 * i + 1] = mesh.m_V[i].y;
            }
            break;
        // Box mapping reads each vertex's normal, so vertices past the normal count keep (0, 0).
        case CRhRdkTexture::ProjectionModes::WcsBox: {
            const int normalCount = mesh.m_N.Count();
            for (int i = 0; i < vertexCount && i < normalCount; ++i) {
                const ON_3fPoint& v = mesh.m_V[i];
                const ON_3fVector& n = mesh.m_N[i];
                const ON_3dPoint p = texture->WcsBoxMapping(ON_3dPoint(v.x, v.y, v.z), ON_3dVector(n.x, n.y, n.z));
                uv[2 * i] = static_cast<float>(p.x);
                uv[2 * i + 1] = static_cast<float>(p.y);
            }
            break;
        }
        // Other projection modes are not mapped and export (0, 0) for every vertex.
        default:
            break;
        }
    }
    // v is negated in every mode: (0.25, 0.75) is exported as (0.25, -0.75).
    for (int i = 0; i < vertexCount; ++i)
        uv[2 * i + 1] = -uv[2 * i + 1];
    return uv;
}

void Q7RhinoObjectHandler::addMeshXform(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material,
                                        const ON_Xform& xform)
{
    // Normals come first because the WcsBox projection in exportTextureCoordinates reads them.
    ensureVertexNormals(object, mesh);
    // Coordinates are taken before the transform below, so world and box projections see the
    // untransformed vertices.
    const std::vector<float> uv = exportTextureCoordinates(object, mesh, material);
    const double f = exporter->unitScaleToCm();

    ON_3dPointArray& points = mesh.DoublePrecisionVertices();
    std::vector<float> positions(3 * static_cast<size_t>(points.Count()));
    for (int i = 0; i < points.Count(); ++i) {
        // Transform first, then scale: with f = 0.1, a point moved to x = 250 is sent as x = 25.
        // The mesh's double-precision vertices are overwritten with the result.
        points[i] = (xform * points[i]) * f;
        positions[3 * i] = static_cast<float>(points[i].x);
        positions[3 * i + 1] = static_cast<float>(points[i].y);
        positions[3 * i + 2] = static_cast<float>(points[i].z);
    }
    // Checked against the final vertex count because the faces index normals and positions with
    // the same vertex index.
    if (mesh.m_N.Count() != points.Count())
        throw std::runtime_error("Vertex count don't match normal count!");

    ON_Xform normalXform;
    const double d = xform.GetSurfaceNormalXform(normalXform);
    std::vector<float> normals(3 * static_cast<size_t>(mesh.m_N.Count()));
    for (int i = 0; i < mesh.m_N.Count(); ++i) {
        ON_3fVector& n = mesh.m_N[i];
        const ON_3dVector t = normalXform * ON_3dVector(n.x, n.y, n.z);
        n = ON_3fVector(static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z));
        // After Unitize, a positive d has no effect and a negative d reverses the normal; d = 0
        // skips the step.
        if (d != 0.0) {
            const float df = static_cast<float>(d);
            n = ON_3fVector(n.x * df, n.y * df, n.z * df);
        }
        // Unit length is restored whatever scale the transform carries.
        n.Unitize();
        normals[3 * i] = n.x;
        normals[3 * i + 1] = n.y;
        normals[3 * i + 2] = n.z;
    }
    addTriangles(mesh, material, positions, normals, uv);
}

void Q7RhinoObjectHandler::addMesh(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material)
{
    ensureVertexNormals(object, mesh);
    const std::vector<float> uv = exportTextureCoordinates(object, mesh, material);
    // Positions are scaled, and normals are copied as they are, untransformed.
    const float f = exporter->unitScaleToCm();
    std::vector<float> positions(3 * static_cast<size_t>(mesh.VertexCount()));
    std::vector<float> normals(3 * static_cast<size_t>(mesh.VertexCount()));
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        for (int c = 0; c < 3; ++c) {
            positions[3 * i + c] = mesh.m_V[i][c] * f;
            normals[3 * i + c] = mesh.m_N[i][c];
        }
    }
    addTriangles(mesh, material, positions, normals, uv);
}

void Q7RhinoObjectHandler::addTriangles(const ON_Mesh& mesh, const CRhRdkMaterial* material,
                                        const std::vector<float>& positions, const std::vector<float>& normals,
                                        const std::vector<float>& textureCoordinates)
{
    // Only the first three vertex indices of a face are read, so the mesh must already be
    // triangulated. Each face yields 9 position floats, 9 normal floats and 6 uv floats.
    const int faceCount = mesh.FaceCount();
    std::vector<float> cornerPositions(9 * static_cast<size_t>(faceCount));
    std::vector<float> cornerNormals(9 * static_cast<size_t>(faceCount));
    std::vector<float> cornerUvs(6 * static_cast<size_t>(faceCount));
    for (int i = 0; i < faceCount; ++i) {
        const ON_MeshFace& face = mesh.m_F[i];
        for (int j = 0; j < 3; ++j) {
            const size_t k = static_cast<size_t>(face.vi[j]);
            for (int c = 0; c < 3; ++c) {
                // For face 1, corner 2, vertex 5: positions[15..17] go to cornerPositions[15..17],
                // and uv[10..11] go to cornerUvs[10..11].
                cornerPositions[9 * i + 3 * j + c] = positions[3 * k + c];
                cornerNormals[9 * i + 3 * j + c] = normals[3 * k + c];
            }
            cornerUvs[6 * i + 2 * j] = textureCoordinates[2 * k];
            cornerUvs[6 * i + 2 * j + 1] = textureCoordinates[2 * k + 1];
        }
    }
    // Holding the key in a wstring keeps the pointer passed below valid for the whole call.
    const std::wstring key(exporter->getRdkMtlId(material));
    MaxAddTriangles(exporter->session, key.c_str(), faceCount, cornerPositions.data(), cornerNormals.data(),
                    cornerUvs.data(), 2);
}
