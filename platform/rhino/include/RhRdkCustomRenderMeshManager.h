// The render development kit's custom render-mesh manager of Rhino 7 and 6: it asks the
// registered providers whether they make render meshes for an object in a viewport. (Rhino 8
// asks the object itself: CRhinoObject::HasCustomRenderMeshes.)
#pragma once

#include "opennurbs.h"

class CDisplayPipelineAttributes;
class CRhinoDoc;
class CRhinoObject;

class IRhRdkCustomRenderMeshManager {
public:
    virtual ~IRhRdkCustomRenderMeshManager() = default;

    // Whether a provider makes render meshes for the object when the renderer requestingRenderer
    // renders the viewport. Not thread-safe: callers on several threads serialise their calls.
    virtual bool HasCustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc& doc,
                                       const ON_UUID& requestingRenderer,
                                       const CDisplayPipelineAttributes* attributes = nullptr) const = 0;
};

IRhRdkCustomRenderMeshManager& RhRdkCustomRenderMeshManager();
