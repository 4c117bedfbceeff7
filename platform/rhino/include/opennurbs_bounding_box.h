// Axis-aligned box. The empty box has m_min = (1, 0, 0) and m_max = (-1, 0, 0): it is not valid,
// and its centre, its minimum's y and z, and its bottom centre are all zero.
#pragma once

#include "opennurbs_point.h"

class ON_Xform;

class ON_BoundingBox {
public:
    ON_3dPoint m_min{1.0, 0.0, 0.0};
    ON_3dPoint m_max{-1.0, 0.0, 0.0};

    // The empty box.
    ON_BoundingBox() = default;
    ON_BoundingBox(const ON_3dPoint& minPoint, const ON_3dPoint& maxPoint) : m_min(minPoint), m_max(maxPoint) {}

    static const ON_BoundingBox EmptyBoundingBox;

    // Finite and m_min <= m_max in every coordinate (a single point is valid).
    bool IsValid() const;
    bool IsEmpty() const { return !IsValid(); }
    void Destroy() { *this = ON_BoundingBox(); }

    const ON_3dPoint& Min() const { return m_min; }
    const ON_3dPoint& Max() const { return m_max; }
    ON_3dPoint Center() const { return 0.5 * (m_min + m_max); }
    ON_3dVector Diagonal() const { return m_max - m_min; }
    // Corner i: bit 0 chooses max x, bit 1 max y, bit 2 max z.
    ON_3dPoint Corner(int i) const;

    // Grows to hold the point; from an empty box the box of that point alone.
    void Set(const ON_3dPoint& point, bool growBox);
    // Grows to hold the other box; an empty box on either side adds nothing.
    void Union(const ON_BoundingBox& other);
    // The box of the eight transformed corners; an empty box stays empty.
    bool Transform(const ON_Xform& xform);
    bool IsPointIn(const ON_3dPoint& point) const;

    bool operator==(const ON_BoundingBox&) const = default;
};
