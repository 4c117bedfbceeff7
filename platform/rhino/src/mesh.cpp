/*
 * Stores mesh vertices as floats in m_V, with an optional double-precision copy in m_dV guarded by
 * m_dV_mutex. The copy counts as in use only while its count equals m_V's. The setters edit
 * vertices, normals, texture coordinates and faces by index, and append when the index equals the
 * current count. Changes to vertices and texture coordinates clear m_Ttag. Vertex reads the double
 * copy when it is present, and ComputeVertexNormals, BoundingBox and Transform work through it. A
 * triangle is stored as a quad whose last two indices are equal.
 */
#include "opennurbs_mesh.h"

#include <cmath>

ON_Mesh::ON_Mesh(const ON_Mesh& other) : ON_Geometry(other) { copyFrom(other); }

ON_Mesh& ON_Mesh::operator=(const ON_Mesh& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void ON_Mesh::copyFrom(const ON_Mesh& other)
{
    m_V = other.m_V;
    m_F = other.m_F;
    m_N = other.m_N;
    m_T = other.m_T;
    m_S = other.m_S;
    m_Ttag = other.m_Ttag;
    // Only other's mutex is locked, because its double copy may be filled lazily through the const
    // DoublePrecisionVertices.
    std::scoped_lock lock(other.m_dV_mutex);
    m_dV = other.m_dV;
}

int ON_Mesh::TriangleCount() const
{
    int count = 0;
    for (const ON_MeshFace& f : m_F)
        count += f.IsTriangle() ? 1 : 0;
    return count;
}

// Every face that is not a triangle counts as a quad.
int ON_Mesh::QuadCount() const { return FaceCount() - TriangleCount(); }

bool ON_Mesh::SetVertex(int index, const ON_3dPoint& point)
{
    const int count = m_V.Count();
    // index == count appends and anything larger fails, so vertices can only be added one at a
    // time in order.
    if (index < 0 || index > count)
        return false;
    const ON_3fPoint p(float(point.x), float(point.y), float(point.z));
    std::scoped_lock lock(m_dV_mutex);
    // Tested before the append, so the double copy is kept up only if it was complete. For
    // example, with 3 vertices and 3 doubles, SetVertex(3, p) appends to both and leaves 4 of
    // each.
    const bool keepDouble = m_dV.Count() == count && count > 0;
    if (index == count)
        m_V.Append(p);
    else
        m_V[index] = p;
    // Texture coordinates computed from the old position are now stale; clearing the tag stops a
    // lazy SetTextureCoordinatesEx from reusing them.
    m_Ttag = {};
    if (keepDouble) {
        if (index == count)
            m_dV.Append(point);
        else
            m_dV[index] = point;
    }
    return true;
}

bool ON_Mesh::SetVertexNormal(int index, const ON_3dVector& normal)
{
    if (index < 0 || index > m_N.Count())
        return false;
    const ON_3fVector n(float(normal.x), float(normal.y), float(normal.z));
    if (index == m_N.Count())
        m_N.Append(n);
    else
        m_N[index] = n;
    return true;
}

bool ON_Mesh::SetTextureCoord(int index, double u, double v)
{
    if (index < 0 || index > m_T.Count())
        return false;
    const ON_2fPoint t{float(u), float(v)};
    if (index == m_T.Count())
        m_T.Append(t);
    else
        m_T[index] = t;
    m_Ttag = {};
    return true;
}

// The triangle is stored as a quad with d equal to c.
bool ON_Mesh::SetTriangle(int faceIndex, int a, int b, int c) { return SetQuad(faceIndex, a, b, c, c); }

bool ON_Mesh::SetQuad(int faceIndex, int a, int b, int c, int d)
{
    // The same append-or-replace rule as for vertices. Vertex indices are not checked here;
    // ON_MeshFace::IsValid checks them later.
    if (faceIndex < 0 || faceIndex > m_F.Count())
        return false;
    ON_MeshFace f;
    f.vi[0] = a, f.vi[1] = b, f.vi[2] = c, f.vi[3] = d;
    if (faceIndex == m_F.Count())
        m_F.Append(f);
    else
        m_F[faceIndex] = f;
    return true;
}

bool ON_Mesh::HasDoublePrecisionVertices() const
{
    std::scoped_lock lock(m_dV_mutex);
    // An empty mesh reports false even though both counts are zero.
    return m_dV.Count() > 0 && m_dV.Count() == m_V.Count();
}

const ON_3dPointArray& ON_Mesh::DoublePrecisionVertices() const
{
    std::scoped_lock lock(m_dV_mutex);
    // When the counts differ, m_dV is rebuilt from the floats; this happens even on a const mesh.
    if (m_dV.Count() != m_V.Count()) {
        m_dV.Empty();
        for (const ON_3fPoint& p : m_V)
            m_dV.Append(ON_3dPoint(p));
    }
    return m_dV;
}

ON_3dPointArray& ON_Mesh::DoublePrecisionVertices()
{
    // Fills the copy through the const form, then returns a writable reference. Writes to it reach
    // m_V only after UpdateSinglePrecisionVertices.
    static_cast<const ON_Mesh&>(*this).DoublePrecisionVertices();
    return m_dV;
}

void ON_Mesh::UpdateSinglePrecisionVertices()
{
    std::scoped_lock lock(m_dV_mutex);
    // Does nothing when the counts differ, so the floats are never overwritten from a partial
    // copy.
    if (m_dV.Count() != m_V.Count())
        return;
    for (int i = 0; i < m_V.Count(); ++i)
        m_V[i] = ON_3fPoint(float(m_dV[i].x), float(m_dV[i].y), float(m_dV[i].z));
}

void ON_Mesh::UpdateDoublePrecisionVertices()
{
    std::scoped_lock lock(m_dV_mutex);
    // Replaces any double copy with the float values, so any extra precision it held is lost.
    m_dV.Empty();
    for (const ON_3fPoint& p : m_V)
        m_dV.Append(ON_3dPoint(p));
}

void ON_Mesh::DestroyDoublePrecisionVertices()
{
    std::scoped_lock lock(m_dV_mutex);
    m_dV.Empty();
}

ON_3dPoint ON_Mesh::Vertex(int i) const
{
    std::scoped_lock lock(m_dV_mutex);
    // Callers must pass 0 <= i < VertexCount(); the index is not checked.
    if (m_dV.Count() == m_V.Count())
        return m_dV[i];
    return ON_3dPoint(m_V[i]);
}

bool ON_Mesh::ConvertQuadsToTriangles()
{
    // A half with a repeated index has no area.
    auto distinct = [](int a, int b, int c) { return a != b && b != c && a != c; };
    ON_SimpleArray<ON_MeshFace> appended;
    ON_SimpleArray<int> dropped;
    for (int i = 0; i < m_F.Count(); ++i) {
        ON_MeshFace& f = m_F[i];
        if (f.IsTriangle())
            continue;
        // Quad a b c d splits along a-c into a b c, which stays in place, and a c d, which is
        // appended.
        const int a = f.vi[0], b = f.vi[1], c = f.vi[2], d = f.vi[3];
        ON_MeshFace second;
        second.vi[0] = a, second.vi[1] = c, second.vi[2] = d, second.vi[3] = d;
        const bool firstKept = distinct(a, b, c);
        if (distinct(a, c, d))
            appended.Append(second);
        // For example, quad 0 1 1 2: the half 0 1 1 is not distinct and is dropped, while 0 1 2 is
        // appended.
        f.vi[3] = c;
        if (!firstKept)
            dropped.Append(i);
    }
    // Halves that are no triangle at all are left out; drop them back to front.
    for (int k = dropped.Count() - 1; k >= 0; --k)
        m_F.Remove(dropped[k]);
    // Appended halves go after all remaining faces. Faces after a dropped one move down by one
    // index each.
    for (const ON_MeshFace& f : appended)
        m_F.Append(f);
    return true;
}

bool ON_Mesh::ComputeVertexNormals()
{
    const int n = VertexCount();
    if (n == 0)
        return false;
    // Every vertex starts with a zero sum.
    ON_SimpleArray<ON_3dVector> sums(n);
    for (int i = 0; i < n; ++i)
        sums.Append(ON_3dVector());
    for (const ON_MeshFace& f : m_F) {
        // Faces with out-of-range or repeated indices contribute nothing.
        if (!f.IsValid(n))
            continue;
        const int corners = f.IsTriangle() ? 3 : 4;
        // Twice the area-weighted normal: cross product of the diagonals (a triangle's edges).
        const ON_3dPoint p0 = Vertex(f.vi[0]), p1 = Vertex(f.vi[1]), p2 = Vertex(f.vi[2]), p3 = Vertex(f.vi[3]);
        const ON_3dVector normal = corners == 3 ? ON_CrossProduct(p1 - p0, p2 - p0) : ON_CrossProduct(p2 - p0, p3 - p1);
        for (int k = 0; k < corners; ++k)
            sums[f.vi[k]] += normal;
    }
    // m_N is rebuilt with exactly one normal per vertex, replacing whatever was there.
    m_N.Empty();
    for (int i = 0; i < n; ++i) {
        ON_3dVector v = sums[i];
        // The sums are normalized only here, so larger faces weigh more in each vertex normal.
        v.Unitize();
        m_N.Append(ON_3fVector(float(v.x), float(v.y), float(v.z)));
    }
    return true;
}

ON_BoundingBox ON_Mesh::BoundingBox() const
{
    ON_BoundingBox box;
    for (int i = 0; i < VertexCount(); ++i)
        box.Set(Vertex(i), true);
    return box;
}

bool ON_Mesh::Transform(const ON_Xform& xform)
{
    if (!xform.IsValid())
        return false;
    // Transforms a complete double copy and then writes it back to the floats. The transform
    // happens in double precision, and afterwards both arrays hold the same number of vertices.
    ON_3dPointArray& dv = DoublePrecisionVertices();
    for (ON_3dPoint& p : dv)
        p.Transform(xform);
    UpdateSinglePrecisionVertices();
    m_Ttag = {};
    ON_Xform normalXform;
    // A negative determinant means a mirror, so normals are turned over to follow the reversed
    // winding.
    const double det = xform.GetSurfaceNormalXform(normalXform);
    for (ON_3fVector& n : m_N) {
        ON_3dVector v = normalXform * ON_3dVector(n);
        if (det < 0.0)
            v = -v;
        v.Unitize();
        n = ON_3fVector(float(v.x), float(v.y), float(v.z));
    }
    return true;
}
