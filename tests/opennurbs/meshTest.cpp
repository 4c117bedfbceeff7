/*
 * Tests ON_Mesh: how quads are split into triangles, how the double-precision vertex array is
 * built on demand and kept in step with the float vertices m_V, concurrent reads of it from a
 * const mesh, deep copy and assignment, and transforms that mirror the mesh. quadMesh builds a
 * unit square with one quad of the given corners, and face builds the expected m_F entries.
 */
#include "opennurbs_mesh.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GeometryMatchers.h"

namespace {

// Four corners of the unit square in the z = 0 plane, with one quad face using the given vertex
// indices.
ON_Mesh quadMesh(int a, int b, int c, int d)
{
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(0, 0, 0));
    mesh.SetVertex(1, ON_3dPoint(1, 0, 0));
    mesh.SetVertex(2, ON_3dPoint(1, 1, 0));
    mesh.SetVertex(3, ON_3dPoint(0, 1, 0));
    mesh.SetQuad(0, a, b, c, d);
    return mesh;
}

// A triangle is stored with its last index repeated, so face(a, b, c, c).
ON_MeshFace face(int a, int b, int c, int d)
{
    ON_MeshFace f;
    f.vi[0] = a, f.vi[1] = b, f.vi[2] = c, f.vi[3] = d;
    return f;
}

} // namespace

TEST(ON_Mesh, ConvertQuadsToTrianglesSplitsAlongTheFirstDiagonalAndAppends)
{
    ON_Mesh mesh = quadMesh(0, 1, 2, 3);
    mesh.SetTriangle(1, 0, 2, 3);
    // The mesh now holds quad 0, triangle 1 and quad 2.
    mesh.SetQuad(2, 3, 2, 1, 0);
    EXPECT_EQ(mesh.TriangleCount(), 1);
    EXPECT_EQ(mesh.QuadCount(), 2);

    ASSERT_TRUE(mesh.ConvertQuadsToTriangles());
    // Each quad adds one face: 3 + 2 = 5. Quad (a,b,c,d) becomes (a,b,c,c) in place and (a,c,d,d)
    // is appended, so (3,2,1,0) gives (3,2,1,1) and (3,1,0,0).
    ASSERT_EQ(mesh.FaceCount(), 5);
    EXPECT_EQ(mesh.TriangleCount(), 5);
    EXPECT_EQ(mesh.QuadCount(), 0);
    // Existing faces keep their index; the second halves follow in quad order.
    EXPECT_EQ(mesh.m_F[0], face(0, 1, 2, 2));
    EXPECT_EQ(mesh.m_F[1], face(0, 2, 3, 3));
    EXPECT_EQ(mesh.m_F[2], face(3, 2, 1, 1));
    EXPECT_EQ(mesh.m_F[3], face(0, 2, 3, 3));
    EXPECT_EQ(mesh.m_F[4], face(3, 1, 0, 0));
}

TEST(ON_Mesh, ConvertQuadsToTrianglesLeavesOutHalvesThatAreNoTriangle)
{
    struct Case {
        const char* name;
        ON_MeshFace quad;
        int triangles;
    };
    // Halves (a,b,c) and (a,c,d) with a repeated index are dropped: (0,0,1,2) keeps only (0,1,2),
    // and (0,1,0,2) loses both halves.
    const Case cases[] = {
        {"first corner repeated", face(0, 0, 1, 2), 1},
        {"last corner repeated", face(0, 1, 2, 0), 1},
        {"opposite corners equal", face(0, 1, 0, 2), 0},
        {"three corners equal", face(1, 1, 1, 2), 0},
    };
    for (const Case& c : cases) {
        ON_Mesh mesh = quadMesh(c.quad.vi[0], c.quad.vi[1], c.quad.vi[2], c.quad.vi[3]);
        mesh.ConvertQuadsToTriangles();
        EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.name;
        // The face count equals the triangle count, so dropped halves leave no faces behind.
        EXPECT_EQ(mesh.FaceCount(), c.triangles) << c.name;
    }
    ON_Mesh points;
    points.SetVertex(0, ON_3dPoint(1, 2, 3));
    // A mesh with vertices but no faces still converts successfully.
    EXPECT_TRUE(points.ConvertQuadsToTriangles());
    EXPECT_EQ(points.TriangleCount(), 0);
}

TEST(ON_Mesh, DoublePrecisionVerticesAreMadeOnDemandAndKeptInStep)
{
    ON_Mesh mesh = quadMesh(0, 1, 2, 3);
    EXPECT_FALSE(mesh.HasDoublePrecisionVertices());
    // The const overload builds the doubles from m_V on demand.
    const ON_3dPointArray& dv = static_cast<const ON_Mesh&>(mesh).DoublePrecisionVertices();
    ASSERT_EQ(dv.Count(), 4);
    EXPECT_EQ(dv[2], ON_3dPoint(1, 1, 0));
    EXPECT_TRUE(mesh.HasDoublePrecisionVertices());

    // SetVertex keeps both in step, with the full double value on the double side.
    mesh.SetVertex(4, ON_3dPoint(0.1, 0.2, 0.3));
    EXPECT_EQ(mesh.DoublePrecisionVertices()[4], ON_3dPoint(0.1, 0.2, 0.3));
    // The float side holds the float-rounded value of the same point.
    EXPECT_EQ(mesh.m_V[4], ON_3fPoint(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(mesh.Vertex(4), ON_3dPoint(0.1, 0.2, 0.3));

    // Editing the doubles in place, then updating the floats.
    for (ON_3dPoint& p : mesh.DoublePrecisionVertices())
        p.Transform(ON_Xform::TranslationTransformation(10, 0, 0));
    // Copies the edited doubles into m_V: vertex 1 at (1,0,0) moved by 10 becomes (11,0,0).
    mesh.UpdateSinglePrecisionVertices();
    EXPECT_EQ(mesh.m_V[1], ON_3fPoint(11, 0, 0));

    // Vertices appended to m_V alone make the doubles stale: they are made again from m_V.
    mesh.m_V.Append(ON_3fPoint(5, 5, 5));
    // m_V has 6 entries and the doubles have 5, so they no longer count as present.
    EXPECT_FALSE(mesh.HasDoublePrecisionVertices());
    EXPECT_EQ(mesh.DoublePrecisionVertices().Count(), 6);
    EXPECT_EQ(mesh.DoublePrecisionVertices()[5], ON_3dPoint(5, 5, 5));
}

TEST(ON_Mesh, DoublePrecisionVerticesOfAConstMeshCanBeAskedFromSeveralThreads)
{
    ON_Mesh mesh;
    for (int i = 0; i < 20000; ++i)
        mesh.SetVertex(i, ON_3dPoint(i, -i, 0.5 * i));
    const ON_Mesh& shared = mesh;
    std::vector<std::thread> readers;
    std::vector<double> sums(8, 0.0);
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&shared, &sums, t] {
            const ON_3dPointArray& dv = shared.DoublePrecisionVertices();
            for (const ON_3dPoint& p : dv)
                sums[t] += p.x + p.y + p.z;
        });
    for (std::thread& reader : readers)
        reader.join();
    // Every thread must see all vertices: 0.5 times the sum of 0 to 19999 is 0.5 * 199990000 =
    // 99995000.
    for (double sum : sums)
        EXPECT_DOUBLE_EQ(sum, 0.5 * (19999.0 * 20000.0 / 2.0));
}

TEST(ON_Mesh, CopyIsDeep)
{
    ON_Mesh mesh = quadMesh(0, 1, 2, 3);
    mesh.ComputeVertexNormals();
    mesh.SetTextureCoord(0, 0.5, 0.5);
    // The doubles are built before the copy, so the copy must duplicate them too.
    mesh.DoublePrecisionVertices();
    ON_Mesh copy(mesh);
    copy.DoublePrecisionVertices()[0] = ON_3dPoint(9, 9, 9);
    copy.m_F[0].vi[0] = 3;
    copy.m_N[0] = ON_3fVector(1, 0, 0);
    // Edits to the copy's doubles, faces and normals leave the original untouched.
    EXPECT_EQ(mesh.DoublePrecisionVertices()[0], ON_3dPoint(0, 0, 0));
    EXPECT_EQ(mesh.m_F[0].vi[0], 0);
    EXPECT_EQ(mesh.m_N[0], ON_3fVector(0, 0, 1));
    EXPECT_EQ(copy.m_T.Count(), 1);

    ON_Mesh assigned;
    // Assignment copies as deeply as the copy constructor.
    assigned = copy;
    EXPECT_EQ(assigned.DoublePrecisionVertices()[0], ON_3dPoint(9, 9, 9));
    EXPECT_EQ(assigned.m_N[0], ON_3fVector(1, 0, 0));
}

TEST(ON_Mesh, TransformMovesVerticesAndKeepsNormalsWithTheWindingUnderAMirror)
{
    ON_Mesh mesh = quadMesh(0, 1, 2, 3);
    mesh.ComputeVertexNormals();
    ASSERT_EQ(mesh.m_N[0], ON_3fVector(0, 0, 1));
    // Scaling x by -2 mirrors the mesh, so vertex 2 at (1,1,0) moves to (-2,1,0).
    ASSERT_TRUE(mesh.Transform(ON_Xform::DiagonalTransformation(-2, 1, 1)));
    EXPECT_EQ(mesh.m_V[2], ON_3fPoint(-2, 1, 0));
    // The mirror turns the winding to face -z; the normals follow it.
    EXPECT_EQ(mesh.m_N[0], ON_3fVector(0, 0, -1));
    ON_Mesh rewound = mesh;
    rewound.ComputeVertexNormals();
    // Normals computed again from the mirrored faces match the transformed normals.
    EXPECT_EQ(rewound.m_N[0], mesh.m_N[0]);
    // The box spans x from -2 to 0 and y from 0 to 1 at z = 0.
    EXPECT_EQ(mesh.BoundingBox(), ON_BoundingBox(ON_3dPoint(-2, 0, 0), ON_3dPoint(0, 1, 0)));
}
