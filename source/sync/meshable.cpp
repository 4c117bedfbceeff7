#include "meshable.h"

#include "rhinoSdkObject.h"

bool isMeshable(const CRhinoObject& object)
{
#if Q7_RHINO_VERSION >= 8
    if (object.HasCustomRenderMeshes(ON::any_mesh))
        return true;
#else
    // The builds for Rhino 7 and 6 ask the host's custom render-mesh manager instead; until those
    // builds have it, only the object's own answer counts there.
#endif
    return object.IsMeshable(ON::any_mesh);
}
