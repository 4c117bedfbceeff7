/*
 * Tests how ON_Xform and ON_Viewport become the renderer's float arrays. Matrices are stored
 * column by column with the translation at 12-14; the swapped form exchanges the X and Y axes, and
 * only translations and locations are scaled. Near-integer entries snap, shear-free transforms are
 * detected, and the plug-in's own affine decomposition is checked against the host's where one
 * exists. Viewports become a camera record of location, direction and up, with a field of view
 * chosen by projection.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BuildVersion.h"
#include "geometry/q7AffineDecomposition.h"
#include "geometry/q7GeometryConversion.h"

namespace {

ON_Xform rotationZ90()
{
    ON_Xform m = ON_Xform::IdentityTransformation;
    m[0][0] = 0.0;
    m[0][1] = -1.0;
    m[1][0] = 1.0;
    m[1][1] = 0.0;
    return m;
}

TEST(RendererMatrix, SwapsAxesAndScalesOnlyTheTranslation)
{
    EXPECT_EQ(xformToRendererMatrix(ON_Xform::IdentityTransformation, 100.0f), kIdentityMatrix);
    EXPECT_EQ(xformToRendererMatrixNoSwap(ON_Xform::IdentityTransformation, 100.0f), kIdentityMatrix);

    const ON_Xform move = ON_Xform::TranslationTransformation(1, 2, 3);
    const RendererMatrix swapped = xformToRendererMatrix(move, 100.0f);
    const RendererMatrix plain = xformToRendererMatrixNoSwap(move, 100.0f);
    // Translation (1,2,3) scaled by 100 is (100,200,300); the swapped form exchanges X and Y,
    // giving (200,100,300).
    EXPECT_EQ((std::array{swapped[12], swapped[13], swapped[14], swapped[15]}), (std::array{200.0f, 100.0f, 300.0f, 1.0f}));
    EXPECT_EQ((std::array{plain[12], plain[13], plain[14], plain[15]}), (std::array{100.0f, 200.0f, 300.0f, 1.0f}));

    const RendererMatrix rs = xformToRendererMatrix(rotationZ90(), 1.0f);
    const RendererMatrix rp = xformToRendererMatrixNoSwap(rotationZ90(), 1.0f);
    // The plain array holds m[i][j] at index 4*j+i, so m[0][1] = -1 lands at 4. Swapping X and Y
    // moves it to index 1.
    EXPECT_EQ(rs[1], -1.0f);
    EXPECT_EQ(rs[4], 1.0f);
    EXPECT_EQ(rp[4], -1.0f);
    EXPECT_EQ(rp[1], 1.0f);

    // Products in double, each entry rounded once.
    const ON_Xform far = ON_Xform::TranslationTransformation(0.1, 1e7 + 0.3, 0);
    // 0.1f is widened to double and multiplied in double; only the product is rounded to float.
    EXPECT_EQ(xformToRendererMatrix(far, 0.1f)[12], static_cast<float>(static_cast<double>(0.1f) * (1e7 + 0.3)));
}

TEST(Snapping, NearZeroAndNearOneEntriesSnapOthersStay)
{
    ON_Xform m = ON_Xform::IdentityTransformation;
    m[0][0] = 1.0000000001;
    m[0][1] = 3e-11;
    m[0][2] = 1e-9;
    m[3][3] = 0.9999999999;
    // 1.0000000001, 3e-11 and 0.9999999999 are close enough to snap, but 1e-9 is not.
    snapXform(m);
    EXPECT_EQ(m[0][0], 1.0);
    EXPECT_EQ(m[0][1], 0.0);
    EXPECT_EQ(m[0][2], 1e-9);
    EXPECT_EQ(m[3][3], 1.0);

    ON_3dVector T(9, 9, 9), L(1, 1, 1);
    ON_Xform R = ON_Xform::IdentityTransformation, Q = ON_Xform::IdentityTransformation;
    snapAndDecomposeAffine(ON_Xform::TranslationTransformation(3e-11, 1e-9, 1.0000000001), T, R, Q, L);
    // The translation is snapped too, and the (9,9,9) passed in is overwritten.
    EXPECT_EQ(T, ON_3dVector(0, 1e-9, 1));
}

TEST(ShearFree, RotationScaleAndTranslationPassShearDoesNot)
{
    const ON_Xform similar = ON_Xform::TranslationTransformation(5, -2, 7) * rotationZ90() *
                             ON_Xform::DiagonalTransformation(2.5);
    const ON_Xform stretched = rotationZ90() * ON_Xform::DiagonalTransformation(1, 3, 0.5);
    ON_Xform shear = ON_Xform::IdentityTransformation;
    shear[0][1] = 0.5;
    const struct {
        const char* name;
        ON_Xform m;
        bool shearFree;
    } cases[] = {
        {"identity", ON_Xform::IdentityTransformation, true},
        {"rotation, uniform scale, translation", similar, true},
        {"scale along the rotated axes", stretched, true},
        {"shear", shear, false},
        {"flattened", ON_Xform::DiagonalTransformation(1, 1, 0), false},
    };
    // A scale along rotated axes keeps orthogonal columns and passes; a flattened matrix does not.
    for (const auto& c : cases)
        EXPECT_EQ(isShearFree(c.m), c.shearFree) << c.name;
}

// The Rhino 6 host has no decomposition of its own to compare with; the plug-in's is the same code
// in every build.
constexpr const char* kNoHostDecomposition = "Rhino 6's host has no ON_Xform::DecomposeAffine";

TEST(AffineDecomposition, OwnDecompositionAgreesWithTheHost)
{
    if (buildversion::kMajor < 7)
        GTEST_SKIP() << kNoHostDecomposition;
    const ON_Xform cases[] = {
        ON_Xform::TranslationTransformation(5, -2, 7) * rotationZ90() * ON_Xform::DiagonalTransformation(2.5),
        ON_Xform::RotationTransformation(0.3, ON_3dVector(1, 2, 3), ON_3dPoint(1, 0, 0)) *
            ON_Xform::DiagonalTransformation(1, 3, 0.5),
        ON_Xform::DiagonalTransformation(-1, 1, 1),
    };
    for (const ON_Xform& m : cases) {
        ON_3dVector T1, L1, T2, L2;
        ON_Xform R1, Q1, R2, Q2;
        ASSERT_TRUE(m.DecomposeAffine(T1, R1, Q1, L1));
        ASSERT_TRUE(decomposeAffine(m, T2, R2, Q2, L2));
        EXPECT_EQ(T1, T2);
        // The factors may differ in order and sign; their product is m.
        const ON_Xform back = ON_Xform::TranslationTransformation(T2) * R2 * Q2 *
                              ON_Xform::DiagonalTransformation(L2) * Q2.Transpose();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(back[i][j], m[i][j], 1e-12);
        // R is a proper rotation even for the mirror case.
        EXPECT_NEAR(R2.Determinant(), 1.0, 1e-12);
    }
    ON_3dVector T, L;
    ON_Xform R, Q;
    // A singular matrix cannot be decomposed.
    EXPECT_FALSE(decomposeAffine(ON_Xform::DiagonalTransformation(1, 1, 0), T, R, Q, L));
}

// The translation and linear part that the block references' transform classes are read from.
TEST(AffineDecomposition, TranslationAndLinearPartAgreeWithTheHost)
{
    if (buildversion::kMajor < 7)
        GTEST_SKIP() << kNoHostDecomposition;
    ON_Xform projective = ON_Xform::TranslationTransformation(1, 2, 3);
    projective[3][1] = 0.25;
    ON_Xform notANumber = ON_Xform::TranslationTransformation(1, 2, 3);
    notANumber[0][1] = ON_DBL_QNAN;
    const ON_Xform cases[] = {
        ON_Xform::TranslationTransformation(5, -2, 7) * rotationZ90() * ON_Xform::DiagonalTransformation(2.5),
        ON_Xform::DiagonalTransformation(1, 1, 0),
        projective,
        notANumber,
    };
    for (const ON_Xform& m : cases) {
        ON_3dVector T1, T2;
        ON_Xform L1, L2;
        const bool host = m.DecomposeAffine(T1, L1);
        // The success flags must match, including for a projective bottom row and a NaN entry;
        // results are compared only on success.
        ASSERT_EQ(decomposeAffine(m, T2, L2), host);
        if (!host)
            continue;
        EXPECT_EQ(T1, T2);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(L1[i][j], L2[i][j]);
    }
}

// The setters refuse a direction parallel to the current up (and the reverse): turn the camera
// sideways first.
void aim(ON_Viewport& vp, const ON_3dVector& direction, const ON_3dVector& up)
{
    EXPECT_TRUE(vp.SetCameraDirection(ON_3dVector(1, 0, 0)));
    EXPECT_TRUE(vp.SetCameraUp(up));
    EXPECT_TRUE(vp.SetCameraDirection(direction));
}

ON_Viewport perspective(double halfHorizontalDeg, double halfVerticalDeg)
{
    ON_Viewport vp;
    vp.SetProjection(ON::perspective_view);
    vp.SetCameraLocation(ON_3dPoint(1, 2, 3));
    // The 1e-12 components test snapping of direction and rounding of up.
    aim(vp, ON_3dVector(1e-12, 1, 0), ON_3dVector(1e-12, 0, 1));
    const double w = std::tan(ON_RadiansFromDegrees(halfHorizontalDeg));
    const double h = std::tan(ON_RadiansFromDegrees(halfVerticalDeg));
    // With the near plane at 1, the frustum's half-widths are the tangents of the half angles,
    // here 30 and 20 degrees.
    vp.SetFrustum(-w, w, -h, h, 1.0, 1000.0);
    return vp;
}

TEST(ViewportCamera, RecordSwapsAxesScalesLocationAndSnapsDirection)
{
    RendererCamera cam{};
    float fov = 45.0f;
    viewportToCamera(perspective(30, 20), cam, fov, 100.0f);
    // Location (1,2,3) scaled by 100 with X and Y exchanged gives (200,100,300) at 0-2; the
    // direction sits at 3-5 and up at 6-8.
    EXPECT_EQ(cam[0], 200.0f);
    EXPECT_EQ(cam[1], 100.0f);
    EXPECT_EQ(cam[2], 300.0f);
    EXPECT_EQ(cam[4], 0.0f) << "a direction component of 1e-12 is sent as 0";
    EXPECT_EQ(cam[3], 1.0f);
    EXPECT_EQ(cam[7], 1e-12f) << "an up component is only rounded";
    EXPECT_EQ(cam[8], 1.0f);
    // In perspective the field of view is twice the horizontal half angle: 2*30 = 60.
    EXPECT_EQ(fov, 60.0f);
}

TEST(ViewportCamera, FieldOfViewFollowsTheProjection)
{
    RendererCamera cam{};
    float fov = 45.0f;
    ON_Viewport twoPoint = perspective(30, 20);
    twoPoint.SetProjection(ON::two_point_perspective_view);
    viewportToCamera(twoPoint, cam, fov, 1.0f);
    // A two-point perspective uses the vertical angle instead: 2*20 = 40.
    EXPECT_EQ(fov, 40.0f) << "twice the half-vertical angle";

    ON_Viewport parallel;
    parallel.SetProjection(ON::parallel_view);
    parallel.SetCameraLocation(ON_3dPoint(0, -100, 0));
    aim(parallel, ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
    parallel.SetTargetPoint(ON_3dPoint(0, 0, 0));
    parallel.SetFrustum(-10, 10, -5, 5, 0.1, 1000);
    fov = 45.0f;
    viewportToCamera(parallel, cam, fov, 2.0f);
    // A parallel view always reports 5 degrees.
    EXPECT_EQ(fov, 5.0f);
    // The camera is moved back from 100 to 0.5*20/tan(2.5°), about 229, the distance at which a
    // 5-degree view spans the frustum width of 20. Scaled by 2 and placed along Y, this lands in
    // cam[0].
    const double back = (100.0 - 0.5 * 20.0 / std::tan(ON_RadiansFromDegrees(5.0f) * 0.5)) * 2.0;
    EXPECT_EQ(cam[0], static_cast<float>(static_cast<double>(-200.0f) + back));
    EXPECT_EQ(cam[1], 0.0f);
    EXPECT_EQ(cam[2], 0.0f);
}

} // namespace
