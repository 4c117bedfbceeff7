// ON_Xform::DecomposeAffine in its two forms against hand-computed decompositions.
#include "opennurbs_xform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "GeometryMatchers.h"

namespace {

// A rotation about the z axis through the origin, with the angle in degrees.
ON_Xform rotationZ(double deg) { return ON_Xform::RotationTransformation(radians(deg), ON_3dVector::ZAxis, ON_3dPoint::Origin); }

// T * R * Q * diag(L) * Q^T, the form the four-argument decomposition promises.
ON_Xform recompose(const ON_3dVector& T, const ON_Xform& R, const ON_Xform& Q, const ON_3dVector& L)
{
    // For an orthogonal Q, Q.Transpose() is its inverse, so Q diag(L) Q^T stretches along Q's
    // columns.
    return ON_Xform::TranslationTransformation(T) * R * Q * ON_Xform::DiagonalTransformation(L) * Q.Transpose();
}

bool isRotation(const ON_Xform& R)
{
    // Requiring determinant +1 rules out mirrors, which also satisfy R^T R = I.
    return XformNear(R.Transpose() * R, ON_Xform::IdentityTransformation, 1e-12) && std::fabs(R.Determinant() - 1.0) < 1e-12;
}

} // namespace

TEST(ON_XformDecomposeAffine, TranslationAndLinearPart)
{
    // The factors apply from right to left: scale by 2, turn 90 degrees about z, then translate.
    const ON_Xform m = ON_Xform::TranslationTransformation(1, 2, 3) * rotationZ(90) * ON_Xform::DiagonalTransformation(2);
    ON_3dVector T;
    ON_Xform L;
    ASSERT_TRUE(m.DecomposeAffine(T, L));
    EXPECT_EQ(T, ON_3dVector(1, 2, 3));
    // A 90 degree turn of 2I gives the rows (0, -2, 0) and (2, 0, 0), and z stays at 2.
    EXPECT_TRUE(XformNear(L, xformFromRows({{0, -2, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}), 1e-15));
    EXPECT_EQ(L[3][3], 1.0);
    // Tolerance 0: translation times linear part must rebuild m exactly.
    EXPECT_TRUE(XformNear(ON_Xform::TranslationTransformation(T) * L, m, 0.0));
}

TEST(ON_XformDecomposeAffine, HandComputedPolarDecompositions)
{
    // For the shear, s² + 1/s² = 2.25 (the trace of AᵀA) and s - 1/s = 0.5, so s = (0.5 +
    // sqrt(0.25 + 4)) / 2.
    const double s1 = (0.5 + std::sqrt(4.25)) / 2.0;  // singular values of a 0.5 shear: s1 and 1 / s1
    struct Case {
        const char* name;
        ON_Xform m;
        ON_3dVector T;
        ON_Xform R;
        bool qIsIdentity;
        std::array<double, 3> scales;  // sorted
        // The expected IsSimilarity result: 1 for a uniform scale, -1 for the mirror, and 0
        // otherwise.
        int similarity;
    };
    const Case cases[] = {
        {"rotation 90 with uniform scale 2", ON_Xform::TranslationTransformation(1, 2, 3) * rotationZ(90) * ON_Xform(2.0),
         {1, 2, 3}, rotationZ(90), true, {2, 2, 2}, 1},
        {"rotation 90 with scales 2, 3, 4 along its axes", rotationZ(90) * ON_Xform::DiagonalTransformation(2, 3, 4),
         {0, 0, 0}, rotationZ(90), true, {2, 3, 4}, 0},
        {"rotation 30 with scales 2, 3, 4 along its axes", rotationZ(30) * ON_Xform::DiagonalTransformation(2, 3, 4),
         {0, 0, 0}, rotationZ(30), true, {2, 3, 4}, 0},
        {"mirror in x", ON_Xform::DiagonalTransformation(-1, 1, 1), {0, 0, 0},
         ON_Xform::DiagonalTransformation(1, -1, -1), true, {-1, -1, -1}, -1},
        {"shear 0.5", xformFromRows({{1, 0.5, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), {5, 0, 0}, {}, false,
         {1.0 / s1, 1.0, s1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_3dVector T, L;
        ON_Xform R, Q;
        ASSERT_TRUE(c.m.DecomposeAffine(T, R, Q, L));
        EXPECT_TRUE(TripleNear(T, c.T, 0.0));
        EXPECT_TRUE(isRotation(R));
        EXPECT_TRUE(XformNear(Q.Transpose() * Q, ON_Xform::IdentityTransformation, 1e-12));
        // Q is exactly the identity when the scales lie along R's axes; the shear needs a tilted
        // frame.
        EXPECT_EQ(Q.IsIdentity(0.0), c.qIsIdentity);
        if (c.qIsIdentity) {
            EXPECT_TRUE(XformNear(R, c.R, 1e-12));
        }
        // The scales are sorted because the test does not fix their order along Q.
        std::array<double, 3> scales = {L.x, L.y, L.z};
        std::sort(scales.begin(), scales.end());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(scales[i], c.scales[i], 1e-12);
        EXPECT_TRUE(XformNear(recompose(T, R, Q, L), c.m, 1e-12));
        EXPECT_EQ(c.m.IsSimilarity(), c.similarity);
    }
}

TEST(ON_XformDecomposeAffine, RotationAboutASkewAxisWithUniformScaleGivesAnExactIdentityQ)
{
    // The rounding noise of the rotation must not turn into a stray eigenframe.
    const ON_Xform m = ON_Xform::TranslationTransformation(7, 8, 9) *
                       ON_Xform::RotationTransformation(radians(40), ON_3dVector(1, 1, 1), ON_3dPoint::Origin) *
                       ON_Xform::DiagonalTransformation(3.0);
    ON_3dVector T, L;
    ON_Xform R, Q;
    ASSERT_TRUE(m.DecomposeAffine(T, R, Q, L));
    // The rotation about (1, 1, 1) is inexact in floating point, yet Q must be exactly the
    // identity.
    EXPECT_TRUE(Q.IsIdentity(0.0));
    EXPECT_TRUE(TripleNear(L, ON_3dVector(3, 3, 3), 1e-12));
    EXPECT_NEAR(R.Determinant(), 1.0, ON_ZERO_TOLERANCE);
    EXPECT_TRUE(XformNear(recompose(T, R, Q, L), m, 1e-12));
}

TEST(ON_XformDecomposeAffine, RefusesProjectiveAndSingularTransformsAndLeavesTheOutputs)
{
    const ON_Xform cases[] = {
        xformFromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}),
        xformFromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}}),
        ON_Xform::DiagonalTransformation(1, 0, 1),
        ON_Xform::ZeroTransformation,
        xformFromRows({{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
    };
    for (const ON_Xform& m : cases) {
        // Outputs are seeded with markers, so the test can see that a refused call leaves them as
        // they were.
        ON_3dVector T(9, 9, 9), L(1, 1, 1);
        ON_Xform R, Q;
        const bool projective = !m.IsAffine();
        EXPECT_FALSE(m.DecomposeAffine(T, R, Q, L)) << describe(m);
        EXPECT_EQ(T, ON_3dVector(9, 9, 9));
        EXPECT_EQ(L, ON_3dVector(1, 1, 1));
        EXPECT_TRUE(R.IsIdentity() && Q.IsIdentity());
        ON_Xform linear = ON_Xform::DiagonalTransformation(5.0);
        // The two-argument form is expected to succeed exactly when m is affine and valid, so the
        // singular diag(1, 0, 1) passes it even though the four-argument form refused it.
        EXPECT_EQ(m.DecomposeAffine(T, linear), !projective && m.IsValid()) << describe(m);
    }
}
