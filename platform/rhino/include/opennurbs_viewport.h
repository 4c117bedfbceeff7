// A camera: projection, camera frame, target and view frustum.
//
// The camera frame: CameraZ = -unit(direction) points back at the viewer; CameraY is the up
// vector made orthogonal to it; CameraX = CameraY x CameraZ. The frustum (left, right, bottom,
// top, near, far) is given in camera coordinates; near and far are positive distances along
// the view direction. For a perspective the left..right and bottom..top extents are measured on
// the near plane, for a parallel projection they are the extents in world units at any depth.
// The frustum may be off-centre (left != -right), as for a two-point perspective that keeps
// verticals vertical and shifts the picture up or down.
//
// Camera to clip coordinates maps the frustum onto the cube [-1,1]^3, the near plane to z = -1:
//   perspective  | 2n/(r-l)  0         (r+l)/(r-l)   0          |
//                | 0         2n/(t-b)  (t+b)/(t-b)   0          |
//                | 0         0         -(f+n)/(f-n)  -2fn/(f-n) |
//                | 0         0         -1            0          |
//   parallel     | 2/(r-l)  0        0         -(r+l)/(r-l) |
//                | 0        2/(t-b)  0         -(t+b)/(t-b) |
//                | 0        0        -2/(f-n)  -(f+n)/(f-n) |
//                | 0        0        0         1            |
// Clip to screen maps x, y onto the screen port (y downwards) and z onto its near..far.
#pragma once

#include "opennurbs_defines.h"
#include "opennurbs_geometry.h"
#include "opennurbs_uuid.h"

class ON_Viewport : public ON_Geometry {
public:
    // A perspective camera at (0, 0, 100) looking down the world z axis with y up, half angles of
    // 0.5 radians, near 0.1, far 1000, screen port 1000 x 1000, no target set.
    ON_Viewport();

    ON::view_projection Projection() const { return m_projection; }
    // False for unknown_view.
    bool SetProjection(ON::view_projection projection);
    bool IsParallelProjection() const { return m_projection == ON::parallel_view; }
    // True for perspective and two-point perspective projections.
    bool IsPerspectiveProjection() const
    {
        return m_projection == ON::perspective_view || m_projection == ON::two_point_perspective_view;
    }
    bool IsTwoPointPerspectiveProjection() const { return m_projection == ON::two_point_perspective_view; }

    // Camera. The setters refuse non-finite values and zero vectors. While the direction is
    // parallel to the up vector the camera is not valid (set the other one next).
    bool SetCameraLocation(const ON_3dPoint& location);
    bool SetCameraDirection(const ON_3dVector& direction);
    bool SetCameraUp(const ON_3dVector& up);
    const ON_3dPoint& CameraLocation() const { return m_location; }
    const ON_3dVector& CameraDirection() const { return m_direction; }
    const ON_3dVector& CameraUp() const { return m_up; }
    ON_3dVector CameraX() const;
    ON_3dVector CameraY() const;
    ON_3dVector CameraZ() const;
    bool GetCameraFrame(ON_3dPoint& location, ON_3dVector& x, ON_3dVector& y, ON_3dVector& z) const;
    bool IsValidCamera() const;

    // The point the camera orbits about. Unset (ON_UNSET_VALUE coordinates) until set.
    void SetTargetPoint(const ON_3dPoint& target) { m_target = target; }
    const ON_3dPoint& TargetPoint() const { return m_target; }
    // Distance from the camera to the target measured along the view direction. Without a
    // target, or with one that is not in front of the camera: with the fallback, the distance to
    // the frustum's middle depth (near + far) / 2; without it, ON_UNSET_VALUE.
    double TargetDistance(bool useFrustumCenterFallback) const;

    // Frustum in camera coordinates; false (unchanged) when left >= right, bottom >= top, or
    // near/far are not 0 < near < far (for a parallel projection near may be zero or negative).
    bool SetFrustum(double left, double right, double bottom, double top, double nearDist, double farDist);
    bool GetFrustum(double* left, double* right, double* bottom, double* top, double* nearDist = nullptr,
                    double* farDist = nullptr) const;
    bool SetFrustumNearFar(double nearDist, double farDist);
    double FrustumLeft() const { return m_left; }
    double FrustumRight() const { return m_right; }
    double FrustumBottom() const { return m_bottom; }
    double FrustumTop() const { return m_top; }
    double FrustumNear() const { return m_near; }
    double FrustumFar() const { return m_far; }
    double FrustumWidth() const { return m_right - m_left; }
    double FrustumHeight() const { return m_top - m_bottom; }
    bool IsValidFrustum() const;

    // Half angles of a perspective, in radians: halfVertical = atan(height / 2 / near),
    // halfHorizontal = atan(width / 2 / near), halfDiagonal from the half diagonal the same way.
    // An off-centre frustum gives the angles of the centred frustum of the same size (its shift
    // shows in the camera-to-clip transform). Any pointer may be null. False (outputs
    // untouched) for a parallel projection or an invalid frustum.
    bool GetCameraAngle(double* halfDiagonal, double* halfVertical, double* halfHorizontal) const;

    // Screen port in pixels; y runs downwards from top to bottom.
    bool SetScreenPort(int left, int right, int top, int bottom, int nearZ = 0, int farZ = 255);
    bool GetScreenPort(int* left, int* right, int* top, int* bottom, int* nearZ = nullptr, int* farZ = nullptr) const;
    int ScreenPortWidth() const { return m_portRight - m_portLeft; }
    int ScreenPortHeight() const { return m_portBottom - m_portTop; }

    // Transform between two of world_cs, camera_cs, clip_cs and screen_cs. False when the camera
    // or frustum (or, for screen_cs, the screen port) is not valid.
    bool GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const;

    const ON_UUID& ViewportId() const { return m_id; }
    void SetViewportId(const ON_UUID& id) { m_id = id; }

    bool IsValid() const { return IsValidCamera() && IsValidFrustum(); }

    // The box of the frustum's eight corners in world coordinates (empty for an invalid viewport).
    ON_BoundingBox BoundingBox() const override;
    // Moves the camera and target rigidly; false for a transform that is not a similarity.
    bool Transform(const ON_Xform& xform) override;

private:
    ON::view_projection m_projection = ON::perspective_view;
    ON_3dPoint m_location{0.0, 0.0, 100.0};
    ON_3dVector m_direction{0.0, 0.0, -1.0};
    ON_3dVector m_up{0.0, 1.0, 0.0};
    ON_3dPoint m_target{ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE};
    double m_left = -0.0546302489843790;
    double m_right = 0.0546302489843790;
    double m_bottom = -0.0546302489843790;
    double m_top = 0.0546302489843790;
    double m_near = 0.1;
    double m_far = 1000.0;
    int m_portLeft = 0, m_portRight = 1000, m_portTop = 0, m_portBottom = 1000, m_portNear = 0, m_portFar = 255;
    ON_UUID m_id = ON_nil_uuid;
};
