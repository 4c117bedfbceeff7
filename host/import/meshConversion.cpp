/*
 * Converts one assimp mesh to an openNURBS mesh, keeping vertex order so that face indices carry
 * over unchanged. Non-finite positions, normals and texture coordinates become zero. Faces that do
 * not have three or four indices, all in range, are dropped.
 */
#include "meshConversion.h"

#include <cmath>

namespace rhinoimport {

namespace {

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

std::unique_ptr<ON_Mesh> convertMesh(const aiMesh& source)
{
    const int vertexCount = static_cast<int>(source.mNumVertices);
    if (vertexCount == 0 || source.mNumFaces == 0 || !source.mVertices)
        return nullptr;
    auto mesh = std::make_unique<ON_Mesh>();
    for (int i = 0; i < vertexCount; ++i) {
        const aiVector3D& v = source.mVertices[i];
        // Non-finite positions would poison every box and camera fit: place them at the origin.
        mesh->m_V.Append(finite(v) ? ON_3fPoint(v.x, v.y, v.z) : ON_3fPoint(0.0f, 0.0f, 0.0f));
    }
    if (source.mNormals)
        for (int i = 0; i < vertexCount; ++i) {
            const aiVector3D& n = source.mNormals[i];
            mesh->m_N.Append(finite(n) ? ON_3fVector(n.x, n.y, n.z) : ON_3fVector(0.0f, 0.0f, 0.0f));
        }
    // Only the first texture coordinate set is read, and only its u and v.
    if (source.mTextureCoords[0])
        for (int i = 0; i < vertexCount; ++i) {
            const aiVector3D& t = source.mTextureCoords[0][i];
            mesh->m_T.Append(ON_2fPoint(std::isfinite(t.x) ? t.x : 0.0f, std::isfinite(t.y) ? t.y : 0.0f));
        }
    for (unsigned int f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if ((face.mNumIndices != 3 && face.mNumIndices != 4) || !face.mIndices)
            continue;
        bool inside = true;
        for (unsigned int k = 0; k < face.mNumIndices; ++k)
            inside = inside && face.mIndices[k] < source.mNumVertices;
        if (!inside)
            continue;
        ON_MeshFace& out = mesh->m_F.AppendNew();
        out.vi[0] = static_cast<int>(face.mIndices[0]);
        out.vi[1] = static_cast<int>(face.mIndices[1]);
        out.vi[2] = static_cast<int>(face.mIndices[2]);
        // A triangle repeats its third index in the fourth slot, as openNURBS marks triangles:
        // indices 5, 6, 7 give 5, 6, 7, 7.
        out.vi[3] = static_cast<int>(face.mIndices[face.mNumIndices == 4 ? 3 : 2]);
    }
    // Also null when every face was dropped, so callers never get a mesh without faces.
    if (mesh->FaceCount() == 0)
        return nullptr;
    return mesh;
}

} // namespace rhinoimport
