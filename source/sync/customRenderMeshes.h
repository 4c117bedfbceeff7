// Custom render meshes in the builds for Rhino 7 and 6, whose objects do not answer for them
// themselves: the RDK's custom render mesh manager is asked, for the document's active view and
// Rhino's default renderer. The meshable test and both scene walkers go through here, on the
// user-interface thread and on the workers of continuous sync and the export alike.
//
// Rhino 7's manager is not safe to use from several threads at once: every call of it takes the
// one process-wide customRenderMeshMutex(). Rhino 6's manager is called without a lock.
#pragma once

#if Q7_RHINO_VERSION < 8

#include <memory>
#include <mutex>

class CDisplayPipelineAttributes;
class CRhinoDoc;
class CRhinoObject;
class IRhRdkCustomRenderMeshes;

namespace customRenderMeshes {

// Whether a provider makes render meshes for the object. False without a document or without an
// active view, since the manager answers for a viewport.
bool has(const CRhinoDoc* doc, const CRhinoObject& object, const CDisplayPipelineAttributes* attributes = nullptr);

// The object's custom render meshes: per index the owner (null when the document does not know
// it), the mesh, the material the provider gives (null: none) and the placement relative to the
// object. Null when there are none: no document, no active view, no provider, or a provider that
// makes nothing. The meshes live in the set: whoever keeps one of them keeps the set.
std::shared_ptr<const IRhRdkCustomRenderMeshes> of(const CRhinoDoc* doc, const CRhinoObject& object,
                                                   const CDisplayPipelineAttributes* attributes = nullptr);

} // namespace customRenderMeshes

#if Q7_RHINO_VERSION == 7
// Serialises every use of the host's custom render-mesh manager in the Rhino 7 build.
std::mutex& customRenderMeshMutex();
#endif

#endif
