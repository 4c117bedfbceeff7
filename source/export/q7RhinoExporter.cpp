/*
 * Builds the walker's mesh callback; it holds the exporter by reference, so the exporter must
 * outlive it.
 */
#include "q7RhinoExporter.h"

ExportMeshCallback exportMeshCallback(Q7RhinoExporter& exporter)
{
    return [&exporter](const CRhinoObject& object, const ON_Mesh& mesh, const CRhRdkMaterial* material,
                       const ON_Xform& xform) {
        // addMeshXform changes its mesh in place, so only this copy is touched.
        ON_Mesh copy(mesh);
        copy.ConvertQuadsToTriangles();
        if (copy.TriangleCount() == 0)
            return;
        exporter.addMeshXform(object, copy, material, xform);
    };
}
