// An exporter turns Rhino objects, groups and block instances into renderer nodes inside one
// Q7Plugin session; the session later writes them as one packaged model. The conversion itself
// belongs to the handlers the exporter forwards to.
//
// An exporter, its handlers and its session are used by one thread at a time.
#pragma once

#include <functional>
#include <string_view>

#include "Q7Plugin.h"
#include "RhRdkMaterial.h"
#include "rhinoSdk.h"

class Q7RhinoExporter {
public:
    Q7RhinoExporter(CRhinoDoc* document, SessionHandle modelSession) : doc(document), session(modelSession) {}
    virtual ~Q7RhinoExporter() = default;
    Q7RhinoExporter(const Q7RhinoExporter&) = delete;
    Q7RhinoExporter& operator=(const Q7RhinoExporter&) = delete;

    // One node for one object.
    virtual void exportObject(const CRhinoObject& object) = 0;
    virtual void exportInstance(const CRhinoInstanceObject& instance) = 0;
    virtual void exportGroup(const CRhinoGroup& group) = 0;
    virtual void registerMaterial(const CRhRdkMaterial& material) = 0;
    // mesh is the caller's private copy and is changed in place; xform places it in the world.
    virtual void addMeshXform(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material,
                              const ON_Xform& xform) = 0;
    virtual void addMesh(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material) = 0;
    // The key the renderer knows the material by; valid while the exporter lives.
    virtual std::wstring_view getRdkMtlId(const CRhRdkMaterial* material) = 0;

    CRhinoDoc* doc;
    SessionHandle session;
};

// What a scene walker of the export calls for every render mesh it reaches: a triangulated
// private copy of the mesh goes to the exporter's addMeshXform, unless no triangle remains.
using ExportMeshCallback =
    std::function<void(const CRhinoObject&, const ON_Mesh&, const CRhRdkMaterial*, const ON_Xform&)>;
ExportMeshCallback exportMeshCallback(Q7RhinoExporter& exporter);
