#include "RhRdkCustomRenderMeshManager.h"

#include "rhinoSdkObject.h"

namespace {

// The providers are the host's: an object answers for the custom render meshes set up for it.
class CustomRenderMeshManager : public IRhRdkCustomRenderMeshManager {
public:
    bool HasCustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc&,
                               const ON_UUID& requestingRenderer, const CDisplayPipelineAttributes* attributes) const override
    {
        return object && object->HasCustomRenderMeshes(ON::render_mesh, &viewport, 0, &requestingRenderer, attributes);
    }
};

} // namespace

IRhRdkCustomRenderMeshManager& RhRdkCustomRenderMeshManager()
{
    static CustomRenderMeshManager manager;
    return manager;
}
