/*
 * Tests ON_Xform conventions: row-major storage with the translation in the last column, and
 * products that apply the right-hand factor to a point first. Other tests cover exact and tolerant
 * identity checks, inversion and determinants, rotations built about points and between
 * directions, camera frames, normal transforms and classification as a similarity. Each test
 * builds its own matrices, and inexact results are compared with element-wise tolerance helpers.
 */
#include "opennurbs_xform.h"

#include <gtest/gtest.h>

#include "GeometryMatchers.h"

TEST(ON_Xform, IsRowMajorAndAppliesTheRightFactorFirst)
{
    const ON_Xform T = ON_Xform::TranslationTransformation(1.0, 2.0, 3.0);
    EXPECT_EQ(T[0][3], 1.0);
    EXPECT_EQ(T[1][3], 2.0);
    EXPECT_EQ(T[2][3], 3.0);
    EXPECT_EQ(T.m_xform[2][3], T[2][3]);

    const ON_Xform S = ON_Xform::DiagonalTransformation(2.0);
    // (T*S)*p is T(S p): S doubles (1,1,1) to (2,2,2), then T adds (1,2,3), giving (3,4,5).
    EXPECT_EQ((T * S) * ON_3dPoint(1, 1, 1), ON_3dPoint(3, 4, 5));  // scale, then move
    // (S*T)*p moves first, giving (2,3,4), then doubles it to (4,6,8).
    EXPECT_EQ((S * T) * ON_3dPoint(1, 1, 1), ON_3dPoint(4, 6, 8));  // move, then scale
    EXPECT_TRUE(ON_Xform().IsIdentity());
    EXPECT_EQ(ON_Xform(), ON_Xform::IdentityTransformation);
}

TEST(ON_Xform, IsIdentityWithZeroToleranceMeansExactly)
{
    ON_Xform x;
    EXPECT_TRUE(x.IsIdentity(0.0));
    // A single off-diagonal entry of 1e-300 fails at zero tolerance but passes at 1e-12.
    x[1][2] = 1e-300;
    EXPECT_FALSE(x.IsIdentity(0.0));
    EXPECT_TRUE(x.IsIdentity(1e-12));
    // A NaN entry is never within tolerance, so the check fails even at tolerance 1.
    x[1][2] = NAN;
    EXPECT_FALSE(x.IsIdentity(1.0));
}

TEST(ON_Xform, InverseUndoesTheTransformAndSingularOnesGiveZero)
{
    // Mixing a translation, a rotation about an axis off the origin and a non-uniform scale
    // exercises every block of the 4x4 inverse.
    const ON_Xform m = ON_Xform::TranslationTransformation(3, -1, 2) *
                       ON_Xform::RotationTransformation(0.7, ON_3dVector(1, 2, 3), ON_3dPoint(1, 0, 0)) *
                       ON_Xform::DiagonalTransformation(2, 0.5, 4);
    EXPECT_TRUE(XformNear(m * m.Inverse(), ON_Xform::IdentityTransformation, 1e-14));
    EXPECT_TRUE(XformNear(m.Inverse() * m, ON_Xform::IdentityTransformation, 1e-14));

    const ON_Xform flat = ON_Xform::DiagonalTransformation(1, 1, 0);
    // Inverse of a singular matrix returns the zero matrix, while Invert reports failure and
    // leaves its object untouched.
    EXPECT_TRUE(flat.Inverse().IsZero());
    ON_Xform unchanged = flat;
    EXPECT_FALSE(unchanged.Invert());
    EXPECT_EQ(unchanged, flat);
}

TEST(ON_Xform, DeterminantOfKnownMatrices)
{
    EXPECT_DOUBLE_EQ(ON_Xform::DiagonalTransformation(2, 3, 4).Determinant(), 24.0);
    EXPECT_DOUBLE_EQ(ON_Xform::DiagonalTransformation(-1, 1, 1).Determinant(), -1.0);
    EXPECT_NEAR(ON_Xform::RotationTransformation(1.0, ON_3dVector(1, 1, 0), ON_3dPoint(5, 5, 5)).Determinant(), 1.0,
                1e-15);
    // The bottom row counts: a projective entry changes the determinant.
    const ON_Xform m = xformFromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 3}});
    // The rows form a block lower-triangular matrix: the upper 2x2 block has determinant 1 and the
    // lower block [[1,0],[1,3]] has determinant 3, so the total is 3.
    EXPECT_DOUBLE_EQ(m.Determinant(), 3.0);
}

TEST(ON_Xform, RotationAboutAnAxisThroughAPointKeepsThePointFixed)
{
    const ON_Xform r = ON_Xform::RotationTransformation(radians(90), ON_3dVector::ZAxis, ON_3dPoint(0.5, -0.5, 0));
    EXPECT_TRUE(TripleNear(r * ON_3dPoint(0.5, -0.5, 0), ON_3dPoint(0.5, -0.5, 0), 1e-15));
    // (1.5,-0.5,0) lies (1,0,0) from the centre; a quarter turn about Z takes that offset to
    // (0,1,0), giving (0.5,0.5,0).
    EXPECT_TRUE(TripleNear(r * ON_3dPoint(1.5, -0.5, 0), ON_3dPoint(0.5, 0.5, 0), 1e-15));
    // A point on the axis itself, here at height 7, does not move.
    EXPECT_TRUE(TripleNear(r * ON_3dPoint(0.5, -0.5, 7), ON_3dPoint(0.5, -0.5, 7), 1e-15));
}

TEST(ON_Xform, RotationFromOneDirectionOntoAnother)
{
    const ON_3dVector from(0, 0, -1);
    // The targets are perpendicular, same direction, opposite, general and nearly opposite. Their
    // lengths differ because only the direction counts, so the result is compared with
    // to.UnitVector().
    const ON_3dVector targets[] = {{1, 0, 0}, {0, 0, -5}, {0, 0, 2}, {1, 2, -3}, {-1e-9, 0, 1}};
    for (const ON_3dVector& to : targets) {
        ON_Xform r;
        ASSERT_TRUE(r.Rotation(from, to, ON_3dPoint::Origin));
        EXPECT_TRUE(TripleNear(r * from, to.UnitVector(), 1e-12)) << to.x << " " << to.y << " " << to.z;
        EXPECT_NEAR(r.Determinant(), 1.0, 1e-12);
        EXPECT_EQ(r.IsSimilarity(), 1);
    }
    ON_Xform r = ON_Xform::DiagonalTransformation(2.0);
    // Rotating onto a zero vector fails, and r, which held a scale of 2, becomes the identity.
    EXPECT_FALSE(r.Rotation(from, ON_3dVector::ZeroVector, ON_3dPoint::Origin));
    EXPECT_TRUE(r.IsIdentity());

    // About a centre other than the origin, the centre stays where it is.
    ASSERT_TRUE(r.Rotation(ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dPoint(1, 1, 1)));
    EXPECT_TRUE(TripleNear(r * ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1), 1e-15));
    // (2,1,1) is (1,0,0) from the centre; turning X onto Y maps it to (1,2,1).
    EXPECT_TRUE(TripleNear(r * ON_3dPoint(2, 1, 1), ON_3dPoint(1, 2, 1), 1e-15));
}

TEST(ON_Xform, CameraToWorldPutsTheAxesInTheColumns)
{
    ON_Xform m;
    m.CameraToWorld(ON_3dPoint(10, 20, 30), ON_3dVector(0, 1, 0), ON_3dVector(-2, 0, 0), ON_3dVector(0, 0, 3));
    EXPECT_EQ(m * ON_3dPoint(0, 0, 0), ON_3dPoint(10, 20, 30));
    EXPECT_EQ(m * ON_3dPoint(1, 0, 0), ON_3dPoint(10, 21, 30));
    // The axis vectors are used unnormalised: local (0,1,0) moves by the full (-2,0,0), giving
    // (8,20,30).
    EXPECT_EQ(m * ON_3dPoint(0, 1, 0), ON_3dPoint(8, 20, 30));
    EXPECT_EQ(m * ON_3dPoint(0, 0, 1), ON_3dPoint(10, 20, 33));
}

TEST(ON_Xform, SurfaceNormalXformIsTheInverseTransposeAndReturnsTheDeterminant)
{
    struct Case {
        const char* name;
        ON_Xform m;
        double det;
        ON_Xform n;
    };
    // For the shear, the inverse of the 3x3 part has -0.5 at [0][1], which the transpose moves to
    // [1][0]. The translation column of 9s does not reach N.
    const Case cases[] = {
        {"scale x", ON_Xform::DiagonalTransformation(2, 1, 1), 2.0, ON_Xform::DiagonalTransformation(0.5, 1, 1)},
        {"mirror", ON_Xform::DiagonalTransformation(-1, 1, 1), -1.0, ON_Xform::DiagonalTransformation(-1, 1, 1)},
        // A flattening transform has no inverse: N is the cofactor matrix, the result 0.
        {"flatten", ON_Xform::DiagonalTransformation(1, 1, 0), 0.0, ON_Xform::DiagonalTransformation(0, 0, 1)},
        {"shear", xformFromRows({{1, 0.5, 0, 9}, {0, 1, 0, 9}, {0, 0, 1, 9}, {0, 0, 0, 1}}), 1.0,
         xformFromRows({{1, 0, 0, 0}, {-0.5, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
    };
    for (const Case& c : cases) {
        ON_Xform n;
        EXPECT_DOUBLE_EQ(c.m.GetSurfaceNormalXform(n), c.det) << c.name;
        EXPECT_TRUE(XformNear(n, c.n, 1e-15)) << c.name;
    }
    // A normal stays perpendicular to a transformed tangent.
    const ON_Xform shear = cases[3].m;
    ON_Xform n;
    shear.GetSurfaceNormalXform(n);
    const ON_3dVector tangent(1, -1, 0), normal(1, 1, 0);
    // shear*(1,-1,0) is (0.5,-1,0) and n*(1,1,0) is (1,0.5,0); their dot product is 0.5-0.5 = 0.
    EXPECT_NEAR(ON_DotProduct(shear * tangent, n * normal), 0.0, 1e-15);
}

TEST(ON_Xform, IsSimilarityTellsRotationsWithUniformScaleAndMirrors)
{
    const ON_Xform rotation = ON_Xform::RotationTransformation(0.3, ON_3dVector(1, 2, 2), ON_3dPoint(4, 5, 6));
    struct Case {
        const char* name;
        ON_Xform m;
        int expected;
    };
    // 1 means a rotation with positive uniform scale and -1 a reflecting one; translation does not
    // matter. A relative difference of 1e-12 between scales still counts as uniform, but 1e-6 does
    // not.
    const Case cases[] = {
        {"identity", ON_Xform::IdentityTransformation, 1},
        {"translation", ON_Xform::TranslationTransformation(1, 2, 3), 1},
        {"rotation", rotation, 1},
        {"rotation with uniform scale", rotation * ON_Xform::DiagonalTransformation(2.5), 1},
        {"mirror", ON_Xform::DiagonalTransformation(-1, 1, 1), -1},
        {"rotation with negative uniform scale", rotation * ON_Xform::DiagonalTransformation(-3), -1},
        {"rotation with non-uniform scale", rotation * ON_Xform::DiagonalTransformation(1, 2, 1), 0},
        {"shear", xformFromRows({{1, 0.5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 0},
        {"zero", ON_Xform::ZeroTransformation, 0},
        {"projective", xformFromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0.1, 1}}), 0},
        {"near-uniform within tolerance", ON_Xform::DiagonalTransformation(1, 1, 1 + 1e-12), 1},
        {"one part in a million off", ON_Xform::DiagonalTransformation(1, 1, 1 + 1e-6), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m.IsSimilarity(), c.expected) << c.name;
}
