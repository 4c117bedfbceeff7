/*
 * Curve objects are held as a list of points: the bounding box grows to enclose each point, and a
 * transform moves each point in place.
 */
#include "rhinoSdkCurveObject.h"

ON_BoundingBox CRhinoCurveObject::BoundingBox() const
{
    ON_BoundingBox box;
    for (const ON_3dPoint& point : m_points)
        box.Set(point, true);
    return box;
}

bool CRhinoCurveObject::TransformGeometry(const ON_Xform& xform)
{
    for (ON_3dPoint& point : m_points)
        point.Transform(xform);
    return true;
}
