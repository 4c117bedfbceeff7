/*
 * Holds a camera (location, direction, up and an optional target), a view frustum and an integer
 * screen port. Each is changed through setters that check their input first and leave the state
 * untouched when they return false. Camera axes are not stored; they are derived from direction
 * and up on each call. GetXform chains world, camera, clip and screen coordinates, and BoundingBox
 * maps the clip cube back to world space. Each later frame needs every earlier piece to be valid:
 * the camera, then the frustum, then a non-empty port.
 */
#include "opennurbs_viewport.h"

#include <cmath>
#include <initializer_list>

namespace {

bool isFinite(double v) { return std::isfinite(v); }

} // namespace

ON_Viewport::ON_Viewport()
{
    // Starts with a centred frustum whose half-angle at the near plane is 0.5 radians. For a near
    // distance n, the extents are ±n·tan(0.5), about ±0.546n.
    const double half = m_near * std::tan(0.5);
    m_left = m_bottom = -half;
    m_right = m_top = half;
}

bool ON_Viewport::SetProjection(ON::view_projection projection)
{
    if (projection != ON::parallel_view && projection != ON::perspective_view &&
        projection != ON::two_point_perspective_view)
        return false;
    m_projection = projection;
    return true;
}

bool ON_Viewport::SetCameraLocation(const ON_3dPoint& location)
{
    if (!location.IsValid())
        return false;
    m_location = location;
    return true;
}

bool ON_Viewport::SetCameraDirection(const ON_3dVector& direction)
{
    if (!direction.IsValid() || direction.IsZero())
        return false;
    m_direction = direction;
    return true;
}

bool ON_Viewport::SetCameraUp(const ON_3dVector& up)
{
    if (!up.IsValid() || up.IsZero())
        return false;
    m_up = up;
    return true;
}

ON_3dVector ON_Viewport::CameraZ() const { return -m_direction.UnitVector(); }

ON_3dVector ON_Viewport::CameraY() const
{
    const ON_3dVector z = CameraZ();
    // Removes up's component along Z so that Y is perpendicular to it: direction (1,0,0) and up
    // (1,0,1) give Z = (-1,0,0) and Y = (0,0,1). An up parallel to the direction leaves a zero
    // vector, which IsValidCamera rejects.
    ON_3dVector y = m_up - ON_DotProduct(m_up, z) * z;
    y.Unitize();
    return y;
}

ON_3dVector ON_Viewport::CameraX() const { return ON_CrossProduct(CameraY(), CameraZ()); }

bool ON_Viewport::GetCameraFrame(ON_3dPoint& location, ON_3dVector& x, ON_3dVector& y, ON_3dVector& z) const
{
    if (!IsValidCamera())
        return false;
    location = m_location;
    x = CameraX();
    y = CameraY();
    z = CameraZ();
    return true;
}

bool ON_Viewport::IsValidCamera() const
{
    return m_location.IsValid() && m_direction.IsValid() && m_up.IsValid() && !m_direction.IsZero() &&
           ON_CrossProduct(m_direction.UnitVector(), m_up.UnitVector()).Length() > ON_SQRT_EPSILON;
}

double ON_Viewport::TargetDistance(bool useFrustumCenterFallback) const
{
    // The distance is the target's projection onto the viewing direction, so a target in the
    // camera plane or behind it is ignored. The fallback is the middle depth: near 1 and far 100
    // give 50.5.
    if (m_target.IsValid() && m_target.x != ON_UNSET_VALUE) {
        const double d = ON_DotProduct(m_target - m_location, m_direction.UnitVector());
        if (d > 0.0)
            return d;
    }
    return useFrustumCenterFallback ? 0.5 * (m_near + m_far) : ON_UNSET_VALUE;
}

bool ON_Viewport::SetFrustum(double left, double right, double bottom, double top, double nearDist, double farDist)
{
    for (double v : {left, right, bottom, top, nearDist, farDist})
        if (!isFinite(v))
            return false;
    // Each axis needs a strict order. A perspective also needs a positive near distance, while a
    // parallel frustum may start at or behind the camera. The fields are assigned only after every
    // check passes.
    if (!(left < right) || !(bottom < top) || !(nearDist < farDist))
        return false;
    if (!IsParallelProjection() && !(nearDist > 0.0))
        return false;
    m_left = left, m_right = right, m_bottom = bottom, m_top = top, m_near = nearDist, m_far = farDist;
    return true;
}

bool ON_Viewport::GetFrustum(double* left, double* right, double* bottom, double* top, double* nearDist,
                             double* farDist) const
{
    if (left)
        *left = m_left;
    if (right)
        *right = m_right;
    if (bottom)
        *bottom = m_bottom;
    if (top)
        *top = m_top;
    if (nearDist)
        *nearDist = m_near;
    if (farDist)
        *farDist = m_far;
    return IsValidFrustum();
}

bool ON_Viewport::SetFrustumNearFar(double nearDist, double farDist)
{
    if (IsParallelProjection())
        return SetFrustum(m_left, m_right, m_bottom, m_top, nearDist, farDist);
    // A perspective keeps its angles: the extents scale with the near distance.
    if (!(nearDist > 0.0) || !(m_near > 0.0))
        return false;
    // Example: changing near from 1 to 2 gives s = 2, so left -0.5 becomes -1 and the angles stay
    // the same. Far is taken as given.
    const double s = nearDist / m_near;
    return SetFrustum(m_left * s, m_right * s, m_bottom * s, m_top * s, nearDist, farDist);
}

bool ON_Viewport::IsValidFrustum() const
{
    for (double v : {m_left, m_right, m_bottom, m_top, m_near, m_far})
        if (!isFinite(v))
            return false;
    if (!(m_left < m_right) || !(m_bottom < m_top) || !(m_near < m_far))
        return false;
    return IsParallelProjection() || m_near > 0.0;
}

bool ON_Viewport::GetCameraAngle(double* halfDiagonal, double* halfVertical, double* halfHorizontal) const
{
    // Each angle is an arctangent of half the frustum width or height over the near distance.
    // Half-extents of 1 with near 1 give π/4 vertically and horizontally, and atan(√2), about
    // 0.955, on the diagonal.
    if (!IsPerspectiveProjection() || !IsValidFrustum())
        return false;
    const double w = 0.5 * FrustumWidth(), h = 0.5 * FrustumHeight();
    if (halfDiagonal)
        *halfDiagonal = std::atan(std::hypot(w, h) / m_near);
    if (halfVertical)
        *halfVertical = std::atan(h / m_near);
    if (halfHorizontal)
        *halfHorizontal = std::atan(w / m_near);
    return true;
}

bool ON_Viewport::SetScreenPort(int left, int right, int top, int bottom, int nearZ, int farZ)
{
    // Either orientation is accepted, so top may be below bottom numerically, as in pixel
    // coordinates. Only zero width or zero height is refused, and the depth range is not checked.
    if (left == right || top == bottom)
        return false;
    m_portLeft = left, m_portRight = right, m_portTop = top, m_portBottom = bottom, m_portNear = nearZ,
    m_portFar = farZ;
    return true;
}

bool ON_Viewport::GetScreenPort(int* left, int* right, int* top, int* bottom, int* nearZ, int* farZ) const
{
    if (left)
        *left = m_portLeft;
    if (right)
        *right = m_portRight;
    if (top)
        *top = m_portTop;
    if (bottom)
        *bottom = m_portBottom;
    if (nearZ)
        *nearZ = m_portNear;
    if (farZ)
        *farZ = m_portFar;
    return m_portLeft != m_portRight && m_portTop != m_portBottom;
}

bool ON_Viewport::GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const
{
    // Each frame is reached from world coordinates through a chain; a step back is an inverse.
    auto toFrame = [this](ON::coordinate_system cs, ON_Xform& m) -> bool {
        // Builds the world-to-cs matrix one step at a time and returns false as soon as a step
        // needs a piece that is invalid.
        m.Identity();
        if (cs == ON::world_cs)
            return true;
        if (!IsValidCamera())
            return false;
        ON_3dPoint loc;
        ON_3dVector x, y, z;
        GetCameraFrame(loc, x, y, z);
        ON_Xform cameraToWorld;
        cameraToWorld.CameraToWorld(loc, x, y, z);
        // The frame is orthonormal, so the inverse is the transpose with the translation turned.
        ON_Xform worldToCamera = cameraToWorld.Transpose();
        worldToCamera.m_xform[3][0] = worldToCamera.m_xform[3][1] = worldToCamera.m_xform[3][2] = 0.0;
        const ON_3dVector t = loc - ON_3dPoint::Origin;
        worldToCamera.m_xform[0][3] = -ON_DotProduct(x, t);
        worldToCamera.m_xform[1][3] = -ON_DotProduct(y, t);
        worldToCamera.m_xform[2][3] = -ON_DotProduct(z, t);
        m = worldToCamera;
        if (cs == ON::camera_cs)
            return true;
        if (!IsValidFrustum())
            return false;
        const double l = m_left, r = m_right, b = m_bottom, t2 = m_top, n = m_near, f = m_far;
        ON_Xform clip = ON_Xform::ZeroTransformation;
        if (IsParallelProjection()) {
            // Maps left..right and bottom..top to -1..1. Camera z maps from -near to -1 and from
            // -far to +1, because the camera looks down its -Z axis.
            clip.m_xform[0][0] = 2.0 / (r - l);
            clip.m_xform[0][3] = -(r + l) / (r - l);
            clip.m_xform[1][1] = 2.0 / (t2 - b);
            clip.m_xform[1][3] = -(t2 + b) / (t2 - b);
            clip.m_xform[2][2] = -2.0 / (f - n);
            clip.m_xform[2][3] = -(f + n) / (f - n);
            clip.m_xform[3][3] = 1.0;
        } else {
            // The bottom row makes w equal to -z, and the divide in ON_Xform's point product
            // completes the mapping. At z = -n the clip z is -n and w is n, giving -1; z = -f
            // gives +1.
            clip.m_xform[0][0] = 2.0 * n / (r - l);
            clip.m_xform[0][2] = (r + l) / (r - l);
            clip.m_xform[1][1] = 2.0 * n / (t2 - b);
            clip.m_xform[1][2] = (t2 + b) / (t2 - b);
            clip.m_xform[2][2] = -(f + n) / (f - n);
            clip.m_xform[2][3] = -2.0 * f * n / (f - n);
            clip.m_xform[3][2] = -1.0;
        }
        m = clip * m;
        if (cs == ON::clip_cs)
            return true;
        if (cs != ON::screen_cs || m_portLeft == m_portRight || m_portTop == m_portBottom)
            return false;
        // Clip x -1..1 to left..right, y -1..1 to bottom..top of the port (y runs down), z to near..far.
        ON_Xform screen;
        screen.m_xform[0][0] = 0.5 * (m_portRight - m_portLeft);
        screen.m_xform[0][3] = 0.5 * (m_portRight + m_portLeft);
        screen.m_xform[1][1] = 0.5 * (m_portTop - m_portBottom);
        // With port top 0 and bottom 480, clip y +1 gives 0.5·(0−480)+240 = 0, the top row of the
        // port.
        screen.m_xform[1][3] = 0.5 * (m_portTop + m_portBottom);
        screen.m_xform[2][2] = 0.5 * (m_portFar - m_portNear);
        screen.m_xform[2][3] = 0.5 * (m_portFar + m_portNear);
        m = screen * m;
        return true;
    };
    ON_Xform fromWorld, toWorld;
    // Both frames are built before the from == to check, so even an identity request fails when
    // its frame cannot be reached.
    if (!toFrame(from, fromWorld) || !toFrame(to, toWorld))
        return false;
    if (from == to) {
        xform.Identity();
        return true;
    }
    // world -> to, composed with (world -> from)^-1.
    ON_Xform back = fromWorld;
    if (!back.Invert())
        return false;
    xform = toWorld * back;
    return true;
}

ON_BoundingBox ON_Viewport::BoundingBox() const
{
    ON_BoundingBox box;
    ON_Xform clipToWorld;
    if (!GetXform(ON::clip_cs, ON::world_cs, clipToWorld))
        return box;
    // Bits 0, 1 and 2 of i pick −1 or +1 for clip x, y and z, giving the eight corners of the clip
    // cube. Mapped to world coordinates, these are the frustum corners. If the transform cannot be
    // built, the default box is returned.
    for (int i = 0; i < 8; ++i)
        box.Set(clipToWorld * ON_3dPoint((i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0), true);
    return box;
}

bool ON_Viewport::Transform(const ON_Xform& xform)
{
    // Only a similarity keeps direction and up at the same angle to each other; mirrors
    // (IsSimilarity −1) are accepted too. Vectors pass through the 3x3 part only, so the
    // translation moves just the location and, when it is set, the target.
    if (xform.IsSimilarity() == 0)
        return false;
    ON_3dPoint location = m_location;
    location.Transform(xform);
    ON_3dVector direction = xform * m_direction, up = xform * m_up;
    if (!location.IsValid() || direction.IsZero() || up.IsZero())
        return false;
    m_location = location;
    m_direction = direction;
    m_up = up;
    if (m_target.IsValid() && m_target.x != ON_UNSET_VALUE)
        m_target.Transform(xform);
    return true;
}
