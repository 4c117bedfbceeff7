// A curve, here a polyline through its points. Curves have no render meshes.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoCurveObject : public CRhinoObject {
public:
    explicit CRhinoCurveObject(const ON_SimpleArray<ON_3dPoint>& points) : m_points(points) {}

    ON::object_type ObjectType() const override { return ON::curve_object; }
    const ON_SimpleArray<ON_3dPoint>& Points() const { return m_points; }
    ON_BoundingBox BoundingBox() const override;

protected:
    CRhinoObject* DuplicateRhinoObject() const override { return new CRhinoCurveObject(*this); }
    bool TransformGeometry(const ON_Xform& xform) override;

private:
    ON_SimpleArray<ON_3dPoint> m_points;
};
