// Polygon mesh of triangles and quads with optional vertex normals, texture coordinates and
// surface parameters, one of each per vertex.
#pragma once

#include <mutex>

#include "opennurbs_2dpoint.h"
#include "opennurbs_2fpoint.h"
#include "opennurbs_array.h"
#include "opennurbs_geometry.h"
#include "opennurbs_mesh_face.h"
#include "opennurbs_uuid.h"

class ON_TextureMapping;

using ON_3dPointArray = ON_SimpleArray<ON_3dPoint>;

class ON_Mesh : public ON_Geometry {
public:
    // Single-precision vertices; they define the vertex count.
    ON_SimpleArray<ON_3fPoint> m_V;
    ON_SimpleArray<ON_MeshFace> m_F;
    // Vertex normals: none, or one per vertex.
    ON_SimpleArray<ON_3fVector> m_N;
    // Texture coordinates: none, or one per vertex.
    ON_SimpleArray<ON_2fPoint> m_T;
    // Surface parameters: none, or one per vertex.
    ON_SimpleArray<ON_2dPoint> m_S;

    ON_Mesh() = default;
    ON_Mesh(const ON_Mesh& other);
    ON_Mesh& operator=(const ON_Mesh& other);

    int VertexCount() const { return m_V.Count(); }
    int FaceCount() const { return m_F.Count(); }
    int TriangleCount() const;
    int QuadCount() const;
    bool HasVertexNormals() const { return m_N.Count() > 0 && m_N.Count() == m_V.Count(); }
    bool HasTextureCoordinates() const { return m_T.Count() > 0 && m_T.Count() == m_V.Count(); }
    bool HasSurfaceParameters() const { return m_S.Count() > 0 && m_S.Count() == m_V.Count(); }

    // Building: an index equal to the current count appends; a larger one fails.
    // SetVertex keeps double-precision vertices, when present, in step.
    bool SetVertex(int index, const ON_3dPoint& point);
    bool SetVertexNormal(int index, const ON_3dVector& normal);
    bool SetTextureCoord(int index, double u, double v);
    bool SetTriangle(int faceIndex, int a, int b, int c);
    bool SetQuad(int faceIndex, int a, int b, int c, int d);

    // Double-precision copies of the vertices, made from m_V when missing or when their count
    // differs from m_V's. Code that edits them in place calls UpdateSinglePrecisionVertices()
    // afterwards; code that edits m_V calls UpdateDoublePrecisionVertices().
    // Creating them is thread-safe: several threads may ask for them on the same const mesh.
    bool HasDoublePrecisionVertices() const;
    ON_3dPointArray& DoublePrecisionVertices();
    const ON_3dPointArray& DoublePrecisionVertices() const;
    void UpdateSinglePrecisionVertices();
    void UpdateDoublePrecisionVertices();
    void DestroyDoublePrecisionVertices();

    // Position of vertex i: the double-precision one when present.
    ON_3dPoint Vertex(int i) const;

    // Splits each quad (a, b, c, d) along a-c: the face becomes (a, b, c) and (a, c, d) is
    // appended after the last face, so existing face indices stay valid. A half whose corners
    // are not distinct is left out. Triangles are not touched.
    bool ConvertQuadsToTriangles();

    // Unit normals per vertex from the area-weighted normals of the faces around it.
    bool ComputeVertexNormals();

    // Recomputes m_T from the mapping. meshXform, when not null, is the transform the object
    // has undergone since the mapping was attached to it: coordinates are computed at the
    // positions before it (meshXform^-1 * P), so they stay where they were on the object.
    // lazy: keep coordinates that the same mapping and transform made before. seamCheck: a face
    // that straddles the u seam of a sphere or cylinder, or that spans sides of a box or of a
    // capped cylinder, gets vertices of its own (appended, with the same position, normal and
    // surface parameters), so each face's coordinates are continuous. False, coordinates
    // unchanged, when the mapping's type is not evaluated (see ON_TextureMapping), its transforms
    // are not valid, meshXform is singular, or an srfp mapping meets a mesh without m_S.
    bool SetTextureCoordinatesEx(const ON_TextureMapping& mapping, const ON_Xform* meshXform = nullptr,
                                 bool lazy = true, bool seamCheck = true);

    ON_BoundingBox BoundingBox() const override;
    // Transforms vertices and normals (normals with the surface-normal transform, unitized, flipped
    // for a mirror); false when the transform is not valid.
    bool Transform(const ON_Xform& xform) override;

private:
    void copyFrom(const ON_Mesh& other);

    // Guards the creation of m_dV behind the const accessor.
    mutable std::mutex m_dV_mutex;
    mutable ON_3dPointArray m_dV;

    // What made the current m_T, for the lazy path.
    struct TextureTag {
        bool set = false;
        ON_UUID mappingId{};
        int mappingType = 0;
        bool capped = false;
        ON_Xform Pxyz, Nxyz, uvw, meshXform;
    };
    TextureTag m_Ttag;
};
