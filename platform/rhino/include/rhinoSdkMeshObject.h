// A mesh object. Its mesh is also its render, analysis and preview mesh.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoMeshObject : public CRhinoObject {
public:
    explicit CRhinoMeshObject(const ON_Mesh& mesh);

    ON::object_type ObjectType() const override { return ON::mesh_object; }
    const ON_Mesh* Mesh() const { return m_mesh.get(); }
    ON_BoundingBox BoundingBox() const override;

protected:
    CRhinoObject* DuplicateRhinoObject() const override;
    bool TransformGeometry(const ON_Xform& xform) override;

private:
    std::shared_ptr<const ON_Mesh> m_mesh;
};
