// The viewport of a view: a name and a camera. User-interface thread only.
#pragma once

#include "opennurbs.h"
#include "opennurbs_viewport.h"

class CRhinoDisplayPipeline;
class CRhinoView;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoViewport {
public:
    CRhinoViewport() = default;
    ~CRhinoViewport();
    CRhinoViewport(const CRhinoViewport&) = delete;
    CRhinoViewport& operator=(const CRhinoViewport&) = delete;

    const ON_Viewport& VP() const { return m_vp; }
    const ON_wString& Name() const { return m_name; }
    ON_UUID ViewportId() const { return m_vp.ViewportId(); }

    // Takes the other viewport's camera, name and view (so it draws the same document); with
    // copyDisplayMode also its display mode.
    bool CopyFrom(const CRhinoViewport& other, bool copyDisplayMode = false);
    // The view the viewport belongs to, or was copied from; null for a lone viewport.
    CRhinoView* ParentView() const { return m_view; }
    // Id of the display mode the viewport draws in; nil until one is set.
    const ON_UUID& DisplayModeId() const { return m_displayMode; }
    bool SetDisplayMode(const ON_UUID& displayModeId);
    // Sets the screen port to width x height pixels, widening or narrowing the frustum so the
    // picture keeps its proportions. False for a size that is not positive.
    bool SetScreenSize(int width, int height, bool keepFrustum = false);
    // The pipeline that draws the viewport; the viewport does not own it. Null detaches.
    bool AttachPipeline(CRhinoDisplayPipeline* pipeline);
    CRhinoDisplayPipeline* DisplayPipeline() const { return m_pipeline; }

private:
    friend class rhinohost::DocumentAccess;
    friend class CRhinoView;
    friend class CRhinoDisplayPipeline;
    ON_Viewport m_vp;
    ON_wString m_name;
    CRhinoView* m_view = nullptr;
    ON_UUID m_displayMode = ON_nil_uuid;
    CRhinoDisplayPipeline* m_pipeline = nullptr;
};
