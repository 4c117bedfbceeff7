/*
 * Answers, for builds before Rhino 8, whether an object has custom render meshes and what they
 * are, by asking the RDK manager about the document's active viewport and Rhino's default
 * renderer. Both has and of fall back to the object's own document when none is passed, and give a
 * negative answer when there is no active view. They hold managerTurn() only around the manager
 * call itself; in the Rhino 7 build that turn locks the single static mutex.
 */
#include "customRenderMeshes.h"

#include "RhRdkCustomRenderMeshManager.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"
#include "rhinoSdkView.h"

namespace customRenderMeshes {

namespace {

// The viewport the manager answers for; null without an active view.
const ON_Viewport* activeViewport(const CRhinoDoc& doc)
{
    const CRhinoView* view = doc.ActiveView();
    return view ? &view->ActiveViewport().VP() : nullptr;
}

// The caller's turn at the manager: Rhino 7's is held under the process-wide mutex, Rhino 6's
// needs none.
std::unique_lock<std::mutex> managerTurn()
{
#if Q7_RHINO_VERSION == 7
    return std::unique_lock(customRenderMeshMutex());
#else
    return {};
#endif
}

} // namespace

bool has(const CRhinoDoc* doc, const CRhinoObject& object, const CDisplayPipelineAttributes* attributes)
{
    if (!doc)
        doc = object.Document();
    // A null document and a document without an active view both end up here as no viewport.
    const ON_Viewport* viewport = doc ? activeViewport(*doc) : nullptr;
    if (!viewport)
        return false;
    // The turn lasts until the return, so it covers only the manager query.
    const auto turn = managerTurn();
    return RhRdkCustomRenderMeshManager().HasCustomRenderMeshes(*viewport, &object, *doc, RhinoDefaultRendererId(),
                                                                attributes);
}

std::shared_ptr<const IRhRdkCustomRenderMeshes> of(const CRhinoDoc* doc, const CRhinoObject& object,
                                                   const CDisplayPipelineAttributes* attributes)
{
    if (!doc)
        doc = object.Document();
    const ON_Viewport* viewport = doc ? activeViewport(*doc) : nullptr;
    if (!viewport)
        return nullptr;
#if Q7_RHINO_VERSION == 7
    // Rhino 7 builds the set through the SDK's factory and hands it to the shared_ptr; Rhino 6
    // constructs the concrete class directly.
    std::shared_ptr<IRhRdkCustomRenderMeshes> meshes(IRhRdkCustomRenderMeshes::New(&object));
#else
    auto meshes = std::make_shared<CRhRdkCustomRenderMeshes>(&object);
#endif
    bool filled = false;
    {
        const auto turn = managerTurn();
        filled = RhRdkCustomRenderMeshManager().CustomRenderMeshes(*viewport, &object, *doc, RhinoDefaultRendererId(),
                                                                   *meshes, attributes);
    }
    // A failed query and an empty set both give null, so callers only test for null.
    if (!filled || meshes->Count() == 0)
        return nullptr;
    return meshes;
}

} // namespace customRenderMeshes

#if Q7_RHINO_VERSION == 7
std::mutex& customRenderMeshMutex()
{
    // A function-local static is initialised once, thread-safely, so every caller shares this one
    // mutex.
    static std::mutex mutex;
    return mutex;
}
#endif
