// The manager answers from the providers' render meshes that the host gives the objects: the same
// meshes the objects of Rhino 8 hand out themselves.
#include "RhRdkCustomRenderMeshManager.h"

#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"
#include "RhRdkObjectAncestry.h"

namespace {

class CustomRenderMeshManager : public IRhRdkCustomRenderMeshManager {
public:
    bool HasCustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc&,
                               const ON_UUID& rendererId, const CDisplayPipelineAttributes* attributes) const override
    {
        return object && object->HasCustomRenderMeshes(ON::render_mesh, &viewport, 0, &rendererId, attributes);
    }

    bool CustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc& doc,
                            const ON_UUID& rendererId, IRhRdkCustomRenderMeshes& meshes,
                            const CDisplayPipelineAttributes* attributes) const override
    {
        meshes.Clear();
        meshes.SetObject(object);
        if (!object)
            return false;
        const auto provided =
            object->RenderMeshes(ON::render_mesh, &viewport, CRhRdkObjectAncestry(), 0, &rendererId, attributes);
        if (!provided)
            return false;
        auto instances = provided->Iterator();
        while (const auto* instance = instances.Next())
            meshes.Add(doc.LookupObject(instance->ObjectId()), instance->Mesh(), instance->Material(),
                       instance->InstanceTransform());
        return meshes.Count() > 0;
    }
};

} // namespace

IRhRdkCustomRenderMeshes* IRhRdkCustomRenderMeshes::New(const CRhinoObject* object)
{
    return new CRhRdkCustomRenderMeshes(object);
}

IRhRdkCustomRenderMeshManager& RhRdkCustomRenderMeshManager()
{
    static CustomRenderMeshManager manager;
    return manager;
}
