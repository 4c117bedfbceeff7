/*
 * Builds plane, box, sphere and cylinder texture mappings. Each composes one affine
 * world-to-mapping transform from a frame, scales and offsets, stores it in m_Pxyz and derives the
 * normal transform in m_Nxyz. Each setter checks its inputs first and returns false without
 * changing anything, so a failed call keeps the previous type and transforms.
 */
#include "opennurbs_texture_mapping.h"

#include <cmath>

namespace {

// World -> mapping space for the frame (origin, X, Y, Z) with the coordinates divided by sx, sy, sz
// and then offset by (ox, oy, oz).
ON_Xform frameTransform(const ON_3dPoint& origin, const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z,
                        double sx, double sy, double sz, double ox = 0.0, double oy = 0.0, double oz = 0.0)
{
    // Rows are the axes divided by their scales, so for unit axes the point origin + sx·X maps to
    // x = 1 plus its offset. The last column subtracts each row's dot product with the origin, so
    // the origin maps to the offsets.
    const ON_3dVector axes[3] = {X / sx, Y / sy, Z / sz};
    const double offsets[3] = {ox, oy, oz};
    const ON_3dVector o = origin - ON_3dPoint::Origin;
    ON_Xform m;
    for (int i = 0; i < 3; ++i) {
        m.m_xform[i][0] = axes[i].x;
        m.m_xform[i][1] = axes[i].y;
        m.m_xform[i][2] = axes[i].z;
        m.m_xform[i][3] = offsets[i] - ON_DotProduct(axes[i], o);
    }
    return m;
}

// NaN and infinities fail, along with zero and negative values.
bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

} // namespace

bool ON_TextureMapping::SetPlaneMapping(const ON_3dPoint& origin, const ON_3dVector& xAxis, const ON_3dVector& yAxis,
                                        double dx, double dy, double dz)
{
    // Z is the cross product of the unit inputs, so x and y axes that are not perpendicular fail
    // the orthogonal-frame test.
    const ON_3dVector X = xAxis.UnitVector(), Y = yAxis.UnitVector(), Z = ON_CrossProduct(X, Y);
    if (!origin.IsValid() || !ON_IsOrthogonalFrame(X, Y, Z) || !positiveFinite(dx) || !positiveFinite(dy) ||
        !positiveFinite(dz))
        return false;
    m_type = TYPE::plane_mapping;
    // With dx 2, the point origin + 2X maps to x = 1; dz scales distance along the normal the same
    // way.
    m_Pxyz = frameTransform(origin, X, Y, Z.UnitVector(), dx, dy, dz);
    m_Pxyz.GetSurfaceNormalXform(m_Nxyz);
    return true;
}

bool ON_TextureMapping::SetBoxMapping(const ON_3dPoint& centre, const ON_3dVector& xAxis, const ON_3dVector& yAxis,
                                      double hx, double hy, double hz)
{
    const ON_3dVector X = xAxis.UnitVector(), Y = yAxis.UnitVector(), Z = ON_CrossProduct(X, Y);
    if (!centre.IsValid() || !ON_IsOrthogonalFrame(X, Y, Z) || !positiveFinite(hx) || !positiveFinite(hy) ||
        !positiveFinite(hz))
        return false;
    m_type = TYPE::box_mapping;
    // Sizes are halves: with hx 5, the box faces at centre ± 5X map to x = ±1.
    m_Pxyz = frameTransform(centre, X, Y, Z.UnitVector(), hx, hy, hz);
    m_Pxyz.GetSurfaceNormalXform(m_Nxyz);
    return true;
}

bool ON_TextureMapping::SetSphereMapping(const ON_3dPoint& centre, double radius)
{
    if (!centre.IsValid() || !positiveFinite(radius))
        return false;
    m_type = TYPE::sphere_mapping;
    // Uses world-aligned axes, so points on the sphere map to unit distance from the origin.
    m_Pxyz = frameTransform(centre, ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dVector::ZAxis, radius, radius, radius);
    m_Pxyz.GetSurfaceNormalXform(m_Nxyz);
    return true;
}

bool ON_TextureMapping::SetCylinderMapping(const ON_3dPoint& baseCentre, const ON_3dVector& axis, double radius,
                                           double height, bool capped)
{
    const ON_3dVector Z = axis.UnitVector();
    if (!baseCentre.IsValid() || Z.IsZero() || !positiveFinite(radius) || !positiveFinite(height))
        return false;
    // u = 0 lies towards world x (or world y for an axis along x), so the seam is predictable.
    ON_3dVector X = ON_3dVector::XAxis - ON_DotProduct(ON_3dVector::XAxis, Z) * Z;
    if (X.Length() < 0.1)
        X = ON_3dVector::YAxis - ON_DotProduct(ON_3dVector::YAxis, Z) * Z;
    X.Unitize();
    // Z × X completes a right-handed frame.
    const ON_3dVector Y = ON_CrossProduct(Z, X);
    m_type = TYPE::cylinder_mapping;
    m_bCapped = capped;
    // z runs from -1 at the base to 1 at the top.
    m_Pxyz = frameTransform(baseCentre, X, Y, Z, radius, radius, 0.5 * height, 0.0, 0.0, -1.0);
    m_Pxyz.GetSurfaceNormalXform(m_Nxyz);
    return true;
}

bool ON_TextureMapping::IsEvaluated() const
{
    // Lists the mapping kinds treated as evaluated; every other type gives false.
    switch (m_type) {
    case TYPE::srfp_mapping:
    case TYPE::plane_mapping:
    case TYPE::cylinder_mapping:
    case TYPE::sphere_mapping:
    case TYPE::box_mapping:
    case TYPE::ocs_mapping:
        return true;
    default:
        return false;
    }
}
