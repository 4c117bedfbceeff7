// Turns one render mesh into the renderer's triangle data: per-corner positions in centimetres
// (Rhino's axes as they are), normals and texture coordinates with v negated, under the key of
// the mesh's material.
#pragma once

#include <vector>

#include "export/q7RhinoExportHandler.h"

class Q7RhinoObjectHandler : public Q7RhinoExportHandler {
public:
    using Q7RhinoExportHandler::Q7RhinoExportHandler;

    // mesh is the caller's triangulated private copy and is changed in place. Throws
    // std::runtime_error when the mesh's normals cannot be made to match its vertices.
    virtual void addMeshXform(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material,
                              const ON_Xform& xform);
    virtual void addMesh(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material);
    // Per-vertex arrays in, one MaxAddTriangles call with per-corner arrays out.
    virtual void addTriangles(const ON_Mesh& mesh, const CRhRdkMaterial* material, const std::vector<float>& positions,
                              const std::vector<float>& normals, const std::vector<float>& textureCoordinates);
};

// One (u, -v) pair per vertex of the mesh as the material's diffuse texture projects it. A
// mapping-channel texture recomputes the mesh's own coordinates from the object's mapping first.
std::vector<float> exportTextureCoordinates(const CRhinoObject& object, ON_Mesh& mesh, const CRhRdkMaterial* material);
