/*
 * Axis-aligned box kept as its min and max corners. A box with an invalid corner, or with min
 * above max on any axis, counts as empty. Set and Union replace an empty box outright instead of
 * growing it, and Transform leaves an empty box unchanged.
 */
#include "opennurbs_bounding_box.h"

#include <algorithm>

#include "opennurbs_xform.h"

const ON_BoundingBox ON_BoundingBox::EmptyBoundingBox;

bool ON_BoundingBox::IsValid() const
{
    return m_min.IsValid() && m_max.IsValid() && m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
}

ON_3dPoint ON_BoundingBox::Corner(int i) const
{
    // Bit 0 picks x, bit 1 picks y and bit 2 picks z from max, else from min: Corner(5) is (max.x,
    // min.y, max.z).
    return {(i & 1) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y, (i & 4) ? m_max.z : m_min.z};
}

void ON_BoundingBox::Set(const ON_3dPoint& point, bool growBox)
{
    // An invalid point is dropped, so it can neither reset nor grow the box.
    if (!point.IsValid())
        return;
    if (!growBox || !IsValid()) {
        m_min = m_max = point;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_min[i] = std::min(m_min[i], point[i]);
        m_max[i] = std::max(m_max[i], point[i]);
    }
}

void ON_BoundingBox::Union(const ON_BoundingBox& other)
{
    if (!other.IsValid())
        return;
    if (!IsValid()) {
        *this = other;
        return;
    }
    Set(other.m_min, true);
    Set(other.m_max, true);
}

bool ON_BoundingBox::Transform(const ON_Xform& xform)
{
    if (!IsValid())
        return true;
    if (!xform.IsValid())
        return false;
    // Starts empty, so the first corner resets it. The result encloses all eight transformed
    // corners, which can be larger than a tight box around the transformed shape.
    ON_BoundingBox box;
    for (int i = 0; i < 8; ++i)
        box.Set(xform * Corner(i), true);
    *this = box;
    return true;
}

bool ON_BoundingBox::IsPointIn(const ON_3dPoint& point) const
{
    return IsValid() && point.x >= m_min.x && point.x <= m_max.x && point.y >= m_min.y && point.y <= m_max.y &&
           point.z >= m_min.z && point.z <= m_max.z;
}
