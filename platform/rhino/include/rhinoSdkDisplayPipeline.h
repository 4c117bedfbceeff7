// A display pipeline draws a viewport's view of its document. The one pipeline of this host
// rasterizes the render meshes of the visible objects with a depth buffer, lit by a light at the
// camera.
#pragma once

#include "opennurbs.h"
#include "rhinoSdkDib.h"
#include "rhinoSdkDisplayPipelineAttributes.h"

class CRhinoViewport;

class CRhinoDisplayPipeline {
public:
    CRhinoDisplayPipeline() = default;
    virtual ~CRhinoDisplayPipeline();
    CRhinoDisplayPipeline(const CRhinoDisplayPipeline&) = delete;
    CRhinoDisplayPipeline& operator=(const CRhinoDisplayPipeline&) = delete;

    // The viewport the pipeline draws (set by CRhinoViewport::AttachPipeline); null when none.
    CRhinoViewport* Viewport() const { return m_viewport; }

    // Draws the attached viewport's view of its document into dib at width x height pixels
    // (the dib is created at that size when it differs). False without a viewport, a document,
    // a valid camera or a positive size. User-interface thread only.
    virtual bool DrawToDib(CRhinoDib& dib, int width, int height, const CDisplayPipelineAttributes& attributes);

private:
    friend class CRhinoViewport;
    CRhinoViewport* m_viewport = nullptr;
};

// A new pipeline of the class a display mode names (CDisplayPipelineAttributes::Pipeline);
// null for an unknown class. The caller deletes it.
CRhinoDisplayPipeline* CreateDisplayPipeline(const ON_UUID& pipelineClassId);
