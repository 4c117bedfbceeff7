// A SubD object. Rhino makes its render, analysis and preview meshes from its surface when asked;
// the surface is given by the mesh it tessellates into.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoSubDObject : public CRhinoObject {
public:
    explicit CRhinoSubDObject(const ON_Mesh& tessellation) { SetSurfaceTessellation(tessellation); }

    ON::object_type ObjectType() const override { return ON::subd_object; }
    ON_BoundingBox BoundingBox() const override { return SurfaceBoundingBox(); }

protected:
    CRhinoObject* DuplicateRhinoObject() const override { return new CRhinoSubDObject(*this); }
};
