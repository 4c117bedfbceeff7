/*
 * Mesh objects take the given mesh as their surface tessellation, keep m_mesh pointing at it, and
 * fill every mesh slot at construction.
 */
#include "rhinoSdkMeshObject.h"

#include "DocumentAccess.h"
#include "rhinoHost/ObjectSetup.h"

CRhinoMeshObject::CRhinoMeshObject(const ON_Mesh& mesh)
{
    SetSurfaceTessellation(mesh);
    m_mesh = m_surfaceMesh;
    rhinohost::DocumentAccess::setPresentMeshTypes(*this, rhinohost::allMeshTypes);
}

ON_BoundingBox CRhinoMeshObject::BoundingBox() const { return m_mesh ? m_mesh->BoundingBox() : ON_BoundingBox(); }

CRhinoObject* CRhinoMeshObject::DuplicateRhinoObject() const { return new CRhinoMeshObject(*this); }

bool CRhinoMeshObject::TransformGeometry(const ON_Xform& xform)
{
    if (!CRhinoObject::TransformGeometry(xform))
        return false;
    // The base class replaced m_surfaceMesh with a moved copy, so m_mesh would otherwise still
    // show the old position.
    m_mesh = m_surfaceMesh;
    return true;
}
