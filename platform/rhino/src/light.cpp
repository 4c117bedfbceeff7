/*
 * Computes a light's bounding box and applies transforms to it. The box covers the location and,
 * for linear and rectangular lights, the end and corners spanned by m_length and m_width. Other
 * styles return the box as default-constructed.
 */
#include "opennurbs_light.h"

ON_BoundingBox ON_Light::BoundingBox() const
{
    ON_BoundingBox box;
    switch (m_style) {
    case ON::world_point_light:
    case ON::world_spot_light:
        // false starts the box at this point; the later calls with true grow it.
        box.Set(m_location, false);
        break;
    case ON::world_linear_light:
        box.Set(m_location, false);
        box.Set(m_location + m_length, true);
        break;
    case ON::world_rectangular_light:
        box.Set(m_location, false);
        box.Set(m_location + m_length, true);
        box.Set(m_location + m_width, true);
        box.Set(m_location + m_length + m_width, true);
        break;
    default:
        break;
    }
    return box;
}

bool ON_Light::Transform(const ON_Xform& xform)
{
    // An invalid transform leaves the light unchanged and returns false.
    if (!xform.IsValid())
        return false;
    m_location.Transform(xform);
    m_direction.Transform(xform);
    m_length.Transform(xform);
    m_width.Transform(xform);
    return true;
}
