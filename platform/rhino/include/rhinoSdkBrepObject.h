// A polysurface (boundary representation). Rhino makes its render, analysis and preview meshes from its surface when asked;
// the surface is given by the mesh it tessellates into.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoBrepObject : public CRhinoObject {
public:
    explicit CRhinoBrepObject(const ON_Mesh& tessellation) { SetSurfaceTessellation(tessellation); }

    ON::object_type ObjectType() const override { return ON::brep_object; }
    ON_BoundingBox BoundingBox() const override { return SurfaceBoundingBox(); }

protected:
    CRhinoObject* DuplicateRhinoObject() const override { return new CRhinoBrepObject(*this); }
};
