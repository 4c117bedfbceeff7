// ON_Mesh::SetTextureCoordinatesEx on a unit cube against coordinates worked out by hand.
#include "opennurbs_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "GeometryMatchers.h"
#include "opennurbs_texture_mapping.h"

namespace {

using TYPE = ON_TextureMapping::TYPE;
using Corner = std::array<double, 3>;

// The cube [0,1]^3, each side a quad listed counter-clockwise seen from outside:
// +x, -x, +y, -y, +z, -z.
constexpr std::array<std::array<Corner, 4>, 6> kSides = {{
    {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    {{{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}},
    {{{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}},
    {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
    {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
    {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
}};
// Outward unit normal of each side, in the same order as kSides; unitCube gives all four corners
// of side s the normal kSideNormals[s].
constexpr std::array<Corner, 6> kSideNormals = {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

// 24 vertices, four per side, with the side's normal.
ON_Mesh unitCube()
{
    ON_Mesh mesh;
    for (int s = 0; s < 6; ++s) {
        for (int k = 0; k < 4; ++k) {
            // Reading the count before SetVertex makes i the next free index, so vertices are
            // appended in order: side 2 (+y) gets vertices 8, 9, 10 and 11, which is exactly what
            // the SetQuad call below names.
            const int i = mesh.VertexCount();
            const Corner& c = kSides[s][k];
            mesh.SetVertex(i, ON_3dPoint(c[0], c[1], c[2]));
            const Corner& n = kSideNormals[s];
            mesh.SetVertexNormal(i, ON_3dVector(n[0], n[1], n[2]));
        }
        // Face s is side s, so a face index also tells the tests which side it belongs to.
        mesh.SetQuad(s, 4 * s, 4 * s + 1, 4 * s + 2, 4 * s + 3);
    }
    return mesh;
}

// 8 shared corners with averaged normals, as a welded mesh has.
ON_Mesh weldedCube()
{
    ON_Mesh mesh;
    // Packs a 0/1 corner into a bit index, x + 2y + 4z; for example (1, 1, 0) gives 3. This is the
    // inverse of the bit decoding in the vertex loop.
    auto index = [](const Corner& c) { return int(c[0]) + 2 * int(c[1]) + 4 * int(c[2]); };
    // Vertex i sits at (bit 0, bit 1, bit 2) of i, so the quads can address corners through
    // index() without a lookup table.
    for (int i = 0; i < 8; ++i)
        mesh.SetVertex(i, ON_3dPoint(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    for (int s = 0; s < 6; ++s)
        mesh.SetQuad(s, index(kSides[s][0]), index(kSides[s][1]), index(kSides[s][2]), index(kSides[s][3]));
    // Each of the 8 shared corners gets a normal here, which lets the box test check that split
    // vertices also carry normals (24 of them afterwards).
    mesh.ComputeVertexNormals();
    return mesh;
}

// The corners lie at distance sqrt 3 / 2 from the centre, so a corner with z = 1 has latitude
// asin(0.5 / (sqrt 3 / 2)) = asin(1 / sqrt 3); a bottom corner gets 1 - kVHigh.
const double kVHigh = 0.6959132760153036;  // (asin(1/sqrt 3) + pi/2) / pi: a top corner seen from the centre

double quadrantU(double x, double y)
{
    // Longitude of a corner seen from the cube's centre axis: 45, 135, 225, 315 degrees.
    if (x > 0.5)
        return y > 0.5 ? 0.125 : 0.875;
    // Only corner coordinates of 0 or 1 reach this function, so the 0.5 tests split them exactly;
    // for example (1, 0) gives 315 / 360 = 0.875.
    return y > 0.5 ? 0.375 : 0.625;
}

using Expected = std::function<ON_2dPoint(int side, int corner, const Corner& p)>;

// Every face corner still sits at its cube corner and carries the expected coordinates.
void expectCoordinates(const ON_Mesh& mesh, const Expected& expected)
{
    // A failing ASSERT here returns from this helper only; the calling test keeps running, but the
    // failure is still recorded.
    ASSERT_TRUE(mesh.HasTextureCoordinates());
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 4; ++k) {
            // The vertex is found through the face rather than as 4s + k because the seam check
            // can redirect a face corner to a new vertex numbered 24 or above.
            const int vi = mesh.m_F[s].vi[k];
            const Corner& p = kSides[s][k];
            // Tolerance 0: a split vertex must be an exact copy of the corner it came from.
            ASSERT_TRUE(TripleNear(mesh.Vertex(vi), ON_3dPoint(p[0], p[1], p[2]), 0.0));
            const ON_2dPoint uv = expected(s, k, p);
            // m_T holds float pairs, so coordinates are compared to 1e-6 rather than exactly.
            EXPECT_NEAR(mesh.m_T[vi].x, uv.x, 1e-6) << "side " << s << " corner " << k;
            EXPECT_NEAR(mesh.m_T[vi].y, uv.y, 1e-6) << "side " << s << " corner " << k;
        }
}

ON_TextureMapping planar()
{
    ON_TextureMapping m;
    // The plane lies at the origin and is spanned by x and y with size 1, so the expected u and v
    // are simply x and y, and z is dropped.
    m.SetPlaneMapping(ON_3dPoint::Origin, ON_3dVector::XAxis, ON_3dVector::YAxis, 1, 1, 1);
    return m;
}

} // namespace

TEST(ON_MeshTextureCoordinates, PlanarMappingProjectsOntoTheUnitSquare)
{
    ON_Mesh mesh = unitCube();
    // The arguments are the mapping, no object transform, lazy off and the seam check on.
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(planar(), nullptr, false, true));
    // The cube already has separate vertices for each side, and a planar projection has no wrap,
    // so no vertex is split.
    EXPECT_EQ(mesh.VertexCount(), 24);
    expectCoordinates(mesh, [](int, int, const Corner& p) { return ON_2dPoint(p[0], p[1]); });

    // The plane's size and the mapping's uvw transform scale the coordinates.
    ON_TextureMapping m;
    // With plane sizes 0.5 and 2, the test expects x to be scaled by 2 and y by 0.5 before m_uvw
    // is applied.
    ASSERT_TRUE(m.SetPlaneMapping(ON_3dPoint(0, 0, 0), ON_3dVector::XAxis, ON_3dVector::YAxis, 0.5, 2, 1));
    // The right-hand factor acts first: the scale (2, 3) is applied, then the shift 0.25, so the
    // shift itself is not scaled. For x = 1: 1 / 0.5 = 2, times 2 is 4, plus 0.25 gives 4.25,
    // which matches 4x + 0.25; for y = 1: 0.5 times 3 is 1.5.
    m.m_uvw = ON_Xform::TranslationTransformation(0.25, 0, 0) * ON_Xform::DiagonalTransformation(2, 3, 1);
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, nullptr, false, true));
    expectCoordinates(mesh, [](int, int, const Corner& p) { return ON_2dPoint(4 * p[0] + 0.25, 1.5 * p[1]); });
}

TEST(ON_MeshTextureCoordinates, BoxMappingGivesEverySideTheWholeImageSeenFromOutside)
{
    ON_TextureMapping box;
    // The box is centred on the cube and has half-sizes of 0.5, so each of its faces lies on one
    // side of the cube.
    ASSERT_TRUE(box.SetBoxMapping(ON_3dPoint(0.5, 0.5, 0.5), ON_3dVector::XAxis, ON_3dVector::YAxis, 0.5, 0.5, 0.5));
    // Every side's corner k is expected at corner k of the unit square, whatever the side, because
    // kSides lists each side counter-clockwise as seen from outside.
    const Expected unitSquare = [](int, int k, const Corner&) {
        constexpr double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        return ON_2dPoint(square[k][0], square[k][1]);
    };

    ON_Mesh mesh = unitCube();
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(box, nullptr, false, true));
    EXPECT_EQ(mesh.VertexCount(), 24);
    expectCoordinates(mesh, unitSquare);

    // A welded cube shares corners between sides: the seam check gives each side its own.
    ON_Mesh welded = weldedCube();
    ASSERT_TRUE(welded.SetTextureCoordinatesEx(box, nullptr, false, true));
    // Each of the 8 corners is shared by 3 sides and is split once per side, giving 8 × 3 = 24
    // vertices.
    EXPECT_EQ(welded.VertexCount(), 24);
    EXPECT_EQ(welded.m_N.Count(), 24);
    expectCoordinates(welded, unitSquare);

    ON_Mesh unchecked = weldedCube();
    // With the seam check off, a shared corner keeps one coordinate for all three sides, so only
    // the counts are checked, not the values.
    ASSERT_TRUE(unchecked.SetTextureCoordinatesEx(box, nullptr, false, false));
    EXPECT_EQ(unchecked.VertexCount(), 8);
    EXPECT_EQ(unchecked.m_T.Count(), 8);
}

TEST(ON_MeshTextureCoordinates, SphericalMappingWrapsLongitudeAndLatitude)
{
    ON_TextureMapping sphere;
    // The sphere is centred on the cube with radius 1.
    ASSERT_TRUE(sphere.SetSphereMapping(ON_3dPoint(0.5, 0.5, 0.5), 1.0));
    const Expected latLong = [](int, int, const Corner& p) {
        return ON_2dPoint(quadrantU(p[0], p[1]), p[2] > 0.5 ? kVHigh : 1.0 - kVHigh);
    };

    ON_Mesh unchecked = unitCube();
    // With the seam check off, each side's vertices take their raw longitude, even where a side
    // spans the wrap at u = 0 and u = 1.
    ASSERT_TRUE(unchecked.SetTextureCoordinatesEx(sphere, nullptr, false, false));
    EXPECT_EQ(unchecked.VertexCount(), 24);
    expectCoordinates(unchecked, latLong);

    // With the seam check, the +x side (u 0.875 and 0.125) and the two caps (all four
    // longitudes) move their corners below u = 0.5 past 1 on two new vertices each.
    ON_Mesh mesh = unitCube();
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(sphere, nullptr, false, true));
    // The new vertices are 2 on +x, 2 on +z and 2 on -z: 24 + 6 = 30.
    EXPECT_EQ(mesh.VertexCount(), 30);
    EXPECT_EQ(mesh.m_N.Count(), 30);
    expectCoordinates(mesh, [&](int s, int k, const Corner& p) {
        ON_2dPoint uv = latLong(s, k, p);
        // Shifting by one turn keeps a side continuous; for example, the +x side goes from 0.875
        // to 1.125 instead of jumping from 0.875 back to 0.125.
        if ((s == 0 || s == 4 || s == 5) && uv.x < 0.5)
            uv.x += 1.0;
        return uv;
    });
}

TEST(ON_MeshTextureCoordinates, CylindricalMappingWithAndWithoutCaps)
{
    ON_TextureMapping capped;
    // The cylinder's axis is vertical through (0.5, 0.5, 0), with radius 0.5 and height 1; capped,
    // the top and bottom get planar coordinates.
    ASSERT_TRUE(capped.SetCylinderMapping(ON_3dPoint(0.5, 0.5, 0), ON_3dVector::ZAxis, 0.5, 1.0, true));
    ON_Mesh mesh = unitCube();
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(capped, nullptr, false, true));
    EXPECT_EQ(mesh.VertexCount(), 26);  // only the +x side straddles the seam
    expectCoordinates(mesh, [](int s, int, const Corner& p) {
        // The top cap keeps (x, y). The bottom cap flips v, so its corner (0, 1, 0) maps to (0,
        // 0).
        if (s == 4)
            return ON_2dPoint(p[0], p[1]);
        if (s == 5)
            return ON_2dPoint(p[0], 1.0 - p[1]);
        // The four walls use the angle around the axis for u and the height z for v.
        double u = quadrantU(p[0], p[1]);
        if (s == 0 && u < 0.5)
            u += 1.0;
        return ON_2dPoint(u, p[2]);
    });

    // The copy keeps the centre, axis and size, and only the caps are switched off. The top and
    // bottom then wrap like the walls and straddle the seam as well: 24 + 2 + 2 + 2 = 30.
    ON_TextureMapping open = capped;
    open.m_bCapped = false;
    ON_Mesh uncapped = unitCube();
    ASSERT_TRUE(uncapped.SetTextureCoordinatesEx(open, nullptr, false, true));
    EXPECT_EQ(uncapped.VertexCount(), 30);
    expectCoordinates(uncapped, [](int s, int, const Corner& p) {
        double u = quadrantU(p[0], p[1]);
        if ((s == 0 || s == 4 || s == 5) && u < 0.5)
            u += 1.0;
        return ON_2dPoint(u, p[2]);
    });
}

TEST(ON_MeshTextureCoordinates, TheObjectTransformKeepsTheCoordinatesOnTheObject)
{
    // A translation, a quarter turn about a vertical axis through (2, 0, 0), and a mirror in x
    // that also scales by 2.
    const ON_Xform moves[] = {
        ON_Xform::TranslationTransformation(10, -3, 2),
        ON_Xform::RotationTransformation(radians(90), ON_3dVector::ZAxis, ON_3dPoint(2, 0, 0)),
        ON_Xform::DiagonalTransformation(-2, 1, 1),
    };
    ON_TextureMapping box;
    ASSERT_TRUE(box.SetBoxMapping(ON_3dPoint(0.5, 0.5, 0.5), ON_3dVector::XAxis, ON_3dVector::YAxis, 0.5, 0.5, 0.5));
    for (const ON_TextureMapping& mapping : {planar(), box}) {
        ON_Mesh original = unitCube();
        // Reference coordinates from the unmoved cube.
        ASSERT_TRUE(original.SetTextureCoordinatesEx(mapping, nullptr, false, true));
        for (const ON_Xform& move : moves) {
            ON_Mesh moved = unitCube();
            ASSERT_TRUE(moved.Transform(move));
            // The mesh is moved, and that move is passed as the object transform. The test expects
            // the same coordinates and vertex count as the unmoved cube, so each vertex keeps its
            // place in the texture.
            ASSERT_TRUE(moved.SetTextureCoordinatesEx(mapping, &move, false, true));
            ASSERT_EQ(moved.VertexCount(), original.VertexCount());
            for (int i = 0; i < original.VertexCount(); ++i) {
                EXPECT_NEAR(moved.m_T[i].x, original.m_T[i].x, 1e-6) << describe(move);
                EXPECT_NEAR(moved.m_T[i].y, original.m_T[i].y, 1e-6) << describe(move);
            }
        }
    }
    ON_Mesh mesh = unitCube();
    // Flattening z makes the transform singular; the call is expected to fail and to leave the
    // mesh without texture coordinates.
    const ON_Xform flat = ON_Xform::DiagonalTransformation(1, 1, 0);
    EXPECT_FALSE(mesh.SetTextureCoordinatesEx(planar(), &flat, false, true));
    EXPECT_FALSE(mesh.HasTextureCoordinates());
}

TEST(ON_MeshTextureCoordinates, MappingsThatCannotBeEvaluatedLeaveTheCoordinatesAlone)
{
    ON_Mesh mesh = unitCube();
    // Every vertex gets the same marker, so any write by a failing call would show up in m_T[7].
    for (int i = 0; i < mesh.VertexCount(); ++i)
        mesh.SetTextureCoord(i, 0.5, 0.25);
    struct Case {
        const char* name;
        TYPE type;
        bool validTransforms;
    };
    const Case cases[] = {
        {"no mapping", TYPE::no_mapping, true},
        {"mesh primitive", TYPE::mesh_mapping_primitive, true},
        {"surface primitive", TYPE::srf_mapping_primitive, true},
        {"brep primitive", TYPE::brep_mapping_primitive, true},
        {"surface parameters without any", TYPE::srfp_mapping, true},
        {"plane with a broken transform", TYPE::plane_mapping, false},
    };
    for (const Case& c : cases) {
        ON_TextureMapping m;
        m.m_type = c.type;
        // A NaN in m_Pxyz makes the otherwise default plane mapping impossible to evaluate.
        if (!c.validTransforms)
            m.m_Pxyz[0][0] = NAN;
        EXPECT_FALSE(mesh.SetTextureCoordinatesEx(m, nullptr, false, true)) << c.name;
        EXPECT_EQ(mesh.VertexCount(), 24) << c.name;
        EXPECT_EQ(mesh.m_T[7], ON_2fPoint(0.5f, 0.25f)) << c.name;
    }
}

TEST(ON_MeshTextureCoordinates, SurfaceParameterAndObjectFrameMappings)
{
    ON_Mesh mesh = unitCube();
    for (int i = 0; i < mesh.VertexCount(); ++i)
        mesh.m_S.Append(ON_2dPoint(0.01 * i, 1.0 - 0.01 * i));
    ON_TextureMapping srfp;
    srfp.m_type = TYPE::srfp_mapping;
    // Vertex 10 has (0.1, 0.9), and doubling it gives the expected (0.2, 1.8).
    srfp.m_uvw = ON_Xform::DiagonalTransformation(2.0);
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(srfp, nullptr, false, true));
    EXPECT_EQ(mesh.VertexCount(), 24);
    EXPECT_EQ(mesh.m_T[10], ON_2fPoint(0.2f, 1.8f));

    // The object-frame mapping reads coordinates in its frame, like a plane of unit size.
    ON_TextureMapping ocs;
    ocs.m_type = TYPE::ocs_mapping;
    // The frame shifts x by -1, so the corner (1, 1, 0) maps to (0, 1).
    ocs.m_Pxyz = ON_Xform::TranslationTransformation(-1, 0, 0);
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(ocs, nullptr, false, true));
    expectCoordinates(mesh, [](int, int, const Corner& p) { return ON_2dPoint(p[0] - 1, p[1]); });
}

TEST(ON_MeshTextureCoordinates, LazyKeepsCoordinatesMadeByTheSameMappingAndTransform)
{
    ON_TextureMapping m = planar();
    m.SetId(ON_CreateId());
    ON_Mesh mesh = unitCube();
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, nullptr, true, true));
    // A value that no mapping of the cube produces marks whether a later call recomputes the
    // coordinates.
    mesh.m_T[0] = ON_2fPoint(9, 9);

    // Same mapping, no transform and lazy on: the marker is expected to survive.
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, nullptr, true, true));
    EXPECT_EQ(mesh.m_T[0], ON_2fPoint(9, 9));

    const ON_Xform moved = ON_Xform::TranslationTransformation(1, 0, 0);
    // A different object transform is expected to force a recompute, even in lazy mode.
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, &moved, true, true));
    EXPECT_NE(mesh.m_T[0], ON_2fPoint(9, 9));

    mesh.m_T[0] = ON_2fPoint(9, 9);
    // Same transform but a changed m_uvw: a recompute is expected again.
    m.m_uvw = ON_Xform::DiagonalTransformation(2.0);
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, &moved, true, true));
    EXPECT_NE(mesh.m_T[0], ON_2fPoint(9, 9));

    mesh.m_T[0] = ON_2fPoint(9, 9);
    // With lazy off, coordinates are recomputed even though the mapping and transform match the
    // last call.
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(m, &moved, false, true));
    EXPECT_NE(mesh.m_T[0], ON_2fPoint(9, 9));
}

TEST(ON_MeshTextureCoordinates, SeamVerticesCopyDoublePrecisionVerticesAndSurfaceParameters)
{
    ON_Mesh mesh = unitCube();
    for (int i = 0; i < mesh.VertexCount(); ++i)
        mesh.m_S.Append(ON_2dPoint(i, i));
    // Called for its side effect of giving the mesh double-precision vertices; the returned array
    // is not used here.
    mesh.DoublePrecisionVertices();
    ON_TextureMapping sphere;
    sphere.SetSphereMapping(ON_3dPoint(0.5, 0.5, 0.5), 1.0);
    ASSERT_TRUE(mesh.SetTextureCoordinatesEx(sphere, nullptr, false, true));
    // This is the same split as in the sphere test: 6 new vertices.
    ASSERT_EQ(mesh.VertexCount(), 30);
    EXPECT_TRUE(mesh.HasDoublePrecisionVertices());
    EXPECT_TRUE(mesh.HasSurfaceParameters());
    for (int i = 24; i < 30; ++i) {
        const int original = int(mesh.m_S[i].x);
        EXPECT_EQ(mesh.DoublePrecisionVertices()[i], mesh.DoublePrecisionVertices()[original]);
        EXPECT_EQ(mesh.m_N[i], mesh.m_N[original]);
    }
}
