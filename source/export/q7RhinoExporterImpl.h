// An exporter that forwards each operation to one of its four handlers.
#pragma once

#include <memory>

#include "export/q7RhinoExporter.h"

class Q7RhinoObjectHandler;
class Q7RhinoGroupHandler;
class Q7RhinoInstanceHandler;
class Q7RhinoMtlHandler;

class Q7RhinoExporterImpl : public Q7RhinoExporter {
public:
    using Q7RhinoExporter::Q7RhinoExporter;
    ~Q7RhinoExporterImpl() override;

    // Node named by the object's id, holding every render mesh of the object.
    void exportObject(const CRhinoObject& object) override;
    void exportInstance(const CRhinoInstanceObject& instance) override;
    void exportGroup(const CRhinoGroup& group) override;
    void registerMaterial(const CRhRdkMaterial& material) override;
    // Registers the material (through the most derived exporter) before the mesh names it.
    void addMeshXform(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material,
                      const ON_Xform& xform) override;
    void addMesh(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material) override;
    std::wstring_view getRdkMtlId(const CRhRdkMaterial* material) override;

    std::shared_ptr<Q7RhinoObjectHandler> objectHandler;
    std::shared_ptr<Q7RhinoGroupHandler> groupHandler;
    std::shared_ptr<Q7RhinoInstanceHandler> instanceHandler;
    std::shared_ptr<Q7RhinoMtlHandler> materialHandler;
};
