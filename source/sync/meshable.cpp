#include "meshable.h"

#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"
#include "rhinoSdkView.h"
#if Q7_RHINO_VERSION < 8
#include "RhRdkCustomRenderMeshManager.h"
#endif

namespace {

bool hasCustomRenderMeshes(const CRhinoObject& object)
{
#if Q7_RHINO_VERSION >= 8
    return object.HasCustomRenderMeshes(ON::any_mesh);
#else
    const CRhinoDoc* doc = object.Document();
    const CRhinoView* view = doc ? doc->ActiveView() : nullptr;
    if (!view)
        return false;
    const ON_Viewport& viewport = view->ActiveViewport().VP();
#if Q7_RHINO_VERSION == 7
    std::lock_guard lock(customRenderMeshMutex());
#endif
    return RhRdkCustomRenderMeshManager().HasCustomRenderMeshes(viewport, &object, *doc, RhinoDefaultRendererId());
#endif
}

} // namespace

#if Q7_RHINO_VERSION == 7
std::mutex& customRenderMeshMutex()
{
    static std::mutex mutex;
    return mutex;
}
#endif

bool isMeshable(const CRhinoObject& object) { return hasCustomRenderMeshes(object) || object.IsMeshable(ON::any_mesh); }
