/*
 * Combines the custom render mesh test (native in Rhino 8, through customRenderMeshes before it)
 * with the object's own meshability.
 */
#include "meshable.h"

#include "rhinoSdkObject.h"
#if Q7_RHINO_VERSION < 8
#include "customRenderMeshes.h"
#endif

namespace {

bool hasCustomRenderMeshes(const CRhinoObject& object)
{
#if Q7_RHINO_VERSION >= 8
    return object.HasCustomRenderMeshes(ON::any_mesh);
#else
    // No document is passed, so has() uses the object's own document and answers false when there
    // is none.
    return customRenderMeshes::has(object.Document(), object);
#endif
}

} // namespace

bool isMeshable(const CRhinoObject& object) { return hasCustomRenderMeshes(object) || object.IsMeshable(ON::any_mesh); }
