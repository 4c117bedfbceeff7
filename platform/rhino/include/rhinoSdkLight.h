// A light object of the light table. Its id and name are the object's; the light record carries
// the same id and name.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoLight : public CRhinoObject {
public:
    explicit CRhinoLight(const ON_Light& light) : m_light(light) {}

    ON::object_type ObjectType() const override { return ON::light_object; }
    const ON_Light& Light() const { return m_light; }
    // Index in the light table; -1 while the light is in no document.
    int LightIndex() const { return m_lightIndex; }
    ON_BoundingBox BoundingBox() const override { return m_light.BoundingBox(); }

protected:
    CRhinoObject* DuplicateRhinoObject() const override { return new CRhinoLight(*this); }
    bool TransformGeometry(const ON_Xform& xform) override { return m_light.Transform(xform); }

private:
    friend class rhinohost::DocumentAccess;
    ON_Light m_light;
    int m_lightIndex = -1;
};
