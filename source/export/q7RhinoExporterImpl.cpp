/*
 * Forwards each export operation to the handler that owns it; only exportObject does its own work.
 * It opens a node named by the object's id with the identity placement, lets a visitor walk the
 * object's render meshes into addMeshXform, then closes the node. A material is registered before
 * its mesh reaches the object handler, so the handler can name it.
 */
#include "q7RhinoExporterImpl.h"

#include "RhRdkUuid.h"
#include "export/q7RhinoGroupHandler.h"
#include "export/q7RhinoInstanceHandler.h"
#include "export/q7RhinoMtlHandler.h"
#include "export/q7RhinoObjectHandler.h"
#include "geometry/q7GeometryConversion.h"
#include "sync/exporterSimple/q7RhExporterSimple.h"

Q7RhinoExporterImpl::~Q7RhinoExporterImpl() = default;

void Q7RhinoExporterImpl::exportObject(const CRhinoObject& object)
{
    const ON_wString id = CRhRdkUuid(object.Id()).String(36);
    // The begin here and the end below must pair on the session, with the meshes added between
    // them.
    MaxBeginNode(session, static_cast<const wchar_t*>(id), kIdentityMatrix.data(), true);
    Q7RhVisitor visitor(1, doc);
    // The callback calls addMeshXform through a base reference, so a derived exporter's override
    // receives each mesh.
    visitor.meshCallback = exportMeshCallback(*this);
    visitor.visitObject(&object);
    MaxEndNode(session);
}

void Q7RhinoExporterImpl::exportInstance(const CRhinoInstanceObject& instance)
{
    instanceHandler->exportInstance(instance);
}

void Q7RhinoExporterImpl::exportGroup(const CRhinoGroup& group) { groupHandler->exportGroup(group); }

void Q7RhinoExporterImpl::registerMaterial(const CRhRdkMaterial& material) { materialHandler->registerMaterial(material); }

void Q7RhinoExporterImpl::addMeshXform(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material,
                                       const ON_Xform& xform)
{
    if (material)
        registerMaterial(*material);
    objectHandler->addMeshXform(object, mesh, material, xform);
}

void Q7RhinoExporterImpl::addMesh(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material)
{
    if (material)
        registerMaterial(*material);
    objectHandler->addMesh(object, mesh, material);
}

std::wstring_view Q7RhinoExporterImpl::getRdkMtlId(const CRhRdkMaterial* material)
{
    return materialHandler->getRdkMtlId(material);
}
