/*
 * Checks ON_Viewport's projection kinds, its camera frame and validity, the camera angles against
 * the camera-to-clip matrix, the chain of world, camera, clip and screen transforms, the target
 * distance and the bounding box. The tests share one camera, placed 10 units back on -y and
 * looking along +y with a frustum from 1 to 100.
 */
#include "opennurbs_viewport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GeometryMatchers.h"

namespace {

// Camera at (0, -10, 0) looking along +y with z up; frustum given on a near plane at distance 1.
ON_Viewport lookingAlongY(ON::view_projection projection, double l, double r, double b, double t)
{
    ON_Viewport vp;
    EXPECT_TRUE(vp.SetProjection(projection));
    EXPECT_TRUE(vp.SetCameraLocation(ON_3dPoint(0, -10, 0)));
    EXPECT_TRUE(vp.SetCameraUp(ON_3dVector(0, 0, 1)));
    // The direction has length 5; only its direction is expected to matter.
    EXPECT_TRUE(vp.SetCameraDirection(ON_3dVector(0, 5, 0)));
    EXPECT_TRUE(vp.SetFrustum(l, r, b, t, 1.0, 100.0));
    return vp;
}

} // namespace

TEST(ON_Viewport, ProjectionsAndTheTwoPointPerspectiveAnsweringPerspective)
{
    struct Case {
        ON::view_projection projection;
        bool parallel, perspective, twoPoint;
    };
    const Case cases[] = {
        {ON::parallel_view, true, false, false},
        {ON::perspective_view, false, true, false},
        {ON::two_point_perspective_view, false, true, true},
    };
    for (const Case& c : cases) {
        ON_Viewport vp;
        ASSERT_TRUE(vp.SetProjection(c.projection));
        EXPECT_EQ(vp.IsParallelProjection(), c.parallel);
        EXPECT_EQ(vp.IsPerspectiveProjection(), c.perspective);
        EXPECT_EQ(vp.IsTwoPointPerspectiveProjection(), c.twoPoint);
    }
    ON_Viewport vp;
    EXPECT_FALSE(vp.SetProjection(ON::unknown_view));
    // After a refused projection, the default perspective stays and the viewport is still valid.
    EXPECT_TRUE(vp.IsPerspectiveProjection());
    EXPECT_TRUE(vp.IsValid());
}

TEST(ON_Viewport, CameraFrameIsRightHandedWithTheUpVectorMadeOrthogonal)
{
    ON_Viewport vp = lookingAlongY(ON::perspective_view, -1, 1, -1, 1);
    ASSERT_TRUE(vp.SetCameraUp(ON_3dVector(0, 1, 1)));  // leaning forward: only its upright part counts
    // The up vector is stored as given, while CameraY is the part of it that is orthogonal to the
    // view: (0, 0, 1).
    EXPECT_EQ(vp.CameraUp(), ON_3dVector(0, 1, 1));
    // CameraZ points back toward the viewer, opposite to the direction of view.
    EXPECT_TRUE(TripleNear(vp.CameraZ(), ON_3dVector(0, -1, 0), 1e-15));
    EXPECT_TRUE(TripleNear(vp.CameraY(), ON_3dVector(0, 0, 1), 1e-15));
    EXPECT_TRUE(TripleNear(vp.CameraX(), ON_3dVector(1, 0, 0), 1e-15));

    EXPECT_FALSE(vp.SetCameraUp(ON_3dVector()));
    EXPECT_FALSE(vp.SetCameraLocation(ON_3dPoint(NAN, 0, 0)));
    // The failed setters leave the camera location unchanged.
    EXPECT_EQ(vp.CameraLocation(), ON_3dPoint(0, -10, 0));

    // A direction along the up vector leaves no frame: the camera is invalid until one changes.
    ASSERT_TRUE(vp.SetCameraDirection(ON_3dVector(0, 2, 2)));
    EXPECT_FALSE(vp.IsValidCamera());
    ON_Xform x;
    EXPECT_FALSE(vp.GetXform(ON::world_cs, ON::camera_cs, x));
    EXPECT_FALSE(vp.BoundingBox().IsValid());
    ASSERT_TRUE(vp.SetCameraUp(ON_3dVector(0, 0, 1)));
    EXPECT_TRUE(vp.IsValidCamera());
}

TEST(ON_Viewport, CameraAnglesAndTheCameraToClipTransformAgree)
{
    const double tan30 = std::tan(radians(30));
    struct Case {
        const char* name;
        ON::view_projection projection;
        double l, r, b, t;
        double halfHorizontal, halfVertical;
    };
    const Case cases[] = {
        {"symmetric 30 degrees", ON::perspective_view, -tan30, tan30, -0.5, 0.5, radians(30), std::atan(0.5)},
        // Shifted up as a two-point perspective looks up: the angles are those of the centred frustum.
        {"two-point shifted up", ON::two_point_perspective_view, -0.5, 0.5, -0.2, 0.8, std::atan(0.5), std::atan(0.5)},
        {"off-centre sideways", ON::perspective_view, -0.1, 0.3, -0.2, 0.2, std::atan(0.2), std::atan(0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_Viewport vp = lookingAlongY(c.projection, c.l, c.r, c.b, c.t);
        double diagonal = 0, vertical = 0, horizontal = 0;
        ASSERT_TRUE(vp.GetCameraAngle(&diagonal, &vertical, &horizontal));
        EXPECT_NEAR(horizontal, c.halfHorizontal, 1e-15);
        EXPECT_NEAR(vertical, c.halfVertical, 1e-15);
        // The diagonal half angle uses the hypotenuse of the two half extents.
        EXPECT_NEAR(diagonal, std::atan(std::hypot(0.5 * (c.r - c.l), 0.5 * (c.t - c.b))), 1e-15);
        // The diagonal output may be null.
        EXPECT_TRUE(vp.GetCameraAngle(nullptr, &vertical, &horizontal));

        ON_Xform P;
        ASSERT_TRUE(vp.GetXform(ON::camera_cs, ON::clip_cs, P));
        // P[0][0] is 2 / (r - l) for a near distance of 1; in the symmetric case 2 / (2 tan 30) =
        // 1 / tan 30.
        EXPECT_NEAR(2 * std::atan(1 / P[0][0]), 2 * c.halfHorizontal, 1e-14);
        EXPECT_NEAR(2 * std::atan(1 / P[1][1]), 2 * c.halfVertical, 1e-14);
        // The off-centre shift: for the sideways case, (0.3 - 0.1) / 0.4 = 0.5.
        EXPECT_NEAR(P[0][2], (c.r + c.l) / (c.r - c.l), 1e-15);
        EXPECT_NEAR(P[1][2], (c.t + c.b) / (c.t - c.b), 1e-15);
        // The near plane's top right corner lands on the clip cube's corner.
        EXPECT_TRUE(TripleNear(P * ON_3dPoint(c.r, c.t, -1.0), ON_3dPoint(1, 1, -1), 1e-14));
        // The same corner scaled to the far plane at depth 100 lands on the opposite corner, at
        // clip z = 1.
        EXPECT_TRUE(TripleNear(P * ON_3dPoint(100 * c.l, 100 * c.b, -100.0), ON_3dPoint(-1, -1, 1), 1e-12));
    }
    const ON_Viewport parallel = lookingAlongY(ON::parallel_view, -4, 4, -3, 3);
    double vertical = 7;
    // A parallel view has no camera angle; the call fails and leaves the 7 untouched.
    EXPECT_FALSE(parallel.GetCameraAngle(nullptr, &vertical, nullptr));
    EXPECT_EQ(vertical, 7);
}

TEST(ON_Viewport, WorldCameraClipAndScreenTransformsChain)
{
    ON_Viewport vp = lookingAlongY(ON::perspective_view, -0.5, 0.5, -0.25, 0.25);
    ASSERT_TRUE(vp.SetScreenPort(0, 800, 0, 400));
    ON_Xform worldToCamera, worldToScreen, screenToWorld, cameraToWorld;
    ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::camera_cs, worldToCamera));
    EXPECT_TRUE(TripleNear(worldToCamera * ON_3dPoint(0, -10, 0), ON_3dPoint(0, 0, 0), 1e-15));
    // Camera x is world x, camera y is world z, and camera z is world -y. So (1, -5, 2) is (1, 5,
    // 2) from the camera and becomes (1, 2, -5).
    EXPECT_TRUE(TripleNear(worldToCamera * ON_3dPoint(1, -5, 2), ON_3dPoint(1, 2, -5), 1e-15));
    ASSERT_TRUE(vp.GetXform(ON::camera_cs, ON::world_cs, cameraToWorld));
    EXPECT_TRUE(XformNear(cameraToWorld * worldToCamera, ON_Xform::IdentityTransformation, 1e-14));

    // The view's centre line hits the middle of the screen; the top edge of the near plane the top.
    ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, worldToScreen));
    // A point on the line of sight, at any depth, is expected at the centre of the 800 by 400
    // port.
    const ON_3dPoint centre = worldToScreen * ON_3dPoint(0, 40, 0);
    EXPECT_NEAR(centre.x, 400, 1e-9);
    EXPECT_NEAR(centre.y, 200, 1e-9);
    // One unit in front of the camera, this point is the near plane's top right corner, expected
    // at screen y 0.
    EXPECT_NEAR((worldToScreen * ON_3dPoint(0.5, -9, 0.25)).y, 0, 1e-9);
    ASSERT_TRUE(vp.GetXform(ON::screen_cs, ON::world_cs, screenToWorld));
    EXPECT_TRUE(TripleNear(screenToWorld * (worldToScreen * ON_3dPoint(3, 7, -1)), ON_3dPoint(3, 7, -1), 1e-9));

    ON_Viewport broken;
    // Left greater than right is refused.
    EXPECT_FALSE(broken.SetFrustum(1, -1, -1, 1, 1, 10));
    EXPECT_FALSE(broken.SetFrustum(-1, 1, -1, 1, 0, 10));  // a perspective needs near > 0
    // The refused frustums leave the default frustum, which is valid.
    EXPECT_TRUE(broken.IsValidFrustum());
}

TEST(ON_Viewport, TargetDistanceAndFrustumWidth)
{
    ON_Viewport vp = lookingAlongY(ON::parallel_view, -4, 4, -3, 3);
    EXPECT_EQ(vp.FrustumWidth(), 8.0);
    EXPECT_EQ(vp.FrustumHeight(), 6.0);
    // No target: the middle of the frustum's depth, or unset without the fallback.
    EXPECT_EQ(vp.TargetDistance(true), 50.5);
    EXPECT_EQ(vp.TargetDistance(false), ON_UNSET_VALUE);

    vp.SetTargetPoint(ON_3dPoint(3, 5, 1));  // measured along the view direction only
    EXPECT_EQ(vp.TargetPoint(), ON_3dPoint(3, 5, 1));
    // The camera is at y = -10, so a target at y = 5 is 15 units along +y; its x and z offsets do
    // not count.
    EXPECT_EQ(vp.TargetDistance(true), 15.0);
    EXPECT_EQ(vp.TargetDistance(false), 15.0);

    vp.SetTargetPoint(ON_3dPoint(0, -20, 0));  // behind the camera
    // A target behind the camera falls back to the middle of the depth range.
    EXPECT_EQ(vp.TargetDistance(true), 50.5);
}

TEST(ON_Viewport, BoundingBoxFollowsTheCamera)
{
    ON_Viewport vp = lookingAlongY(ON::perspective_view, -0.5, 0.5, -0.5, 0.5);
    const ON_BoundingBox before = vp.BoundingBox();
    ASSERT_TRUE(before.IsValid());
    // The far plane is at y = 90, where the half width is 0.5 × 100 = 50; the near plane sits at y
    // = -9.
    EXPECT_TRUE(TripleNear(before.Min(), ON_3dPoint(-50, -9, -50), 1e-9));
    EXPECT_TRUE(TripleNear(before.Max(), ON_3dPoint(50, 90, 50), 1e-9));
    // A repeated call returns the same box until the camera changes.
    EXPECT_EQ(vp.BoundingBox(), before);

    ASSERT_TRUE(vp.SetCameraLocation(ON_3dPoint(1, -10, 0)));
    EXPECT_FALSE(vp.BoundingBox() == before);
    ASSERT_TRUE(vp.SetCameraLocation(ON_3dPoint(0, -10, 0)));
    ASSERT_TRUE(vp.SetCameraDirection(ON_3dVector(0.1, 1, 0)));
    EXPECT_FALSE(vp.BoundingBox() == before);
}
