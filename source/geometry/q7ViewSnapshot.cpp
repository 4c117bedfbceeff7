/*
 * Renders a view into an image file by drawing a copy of its active viewport through a new display
 * pipeline. The pipeline uses the Rendered display attributes, adjusted to hide grid, curves and
 * points. captureViewSnapshot sizes the drawing by build: from Rhino 8 it draws at the view's
 * client size and then resizes the image to 256 square; earlier builds draw directly at 256
 * square.
 */
#include "geometry/q7ViewSnapshot.h"

#include <memory>

#include "rhinoSdkDisplayAttrsMgr.h"
#include "rhinoSdkDisplayPipeline.h"

namespace {

constexpr int kSnapshotSide = 256;

// The Rendered look without the helpers of a working view, anti-aliased.
CDisplayPipelineAttributes snapshotAttributes(const CDisplayPipelineAttributes& rendered)
{
    CDisplayPipelineAttributes attributes(rendered);
    attributes.m_nAntiAliasing = 4;
    attributes.m_bShadeSurface = true;
    attributes.m_bUseObjectMaterial = true;
    attributes.m_bShowGrid = false;
    attributes.m_bShowCurves = false;
    attributes.m_bShowPoints = false;
    return attributes;
}

} // namespace

bool renderViewToDib(CRhinoView& view, const ON_4iRect& rect, CRhinoDib& dib)
{
    const CDisplayPipelineAttributes* attributes =
        CRhinoDisplayAttrsMgr::FindDisplayAttrs(ON_StandardDisplayModeId::Rendered);
    if (!attributes)
        return false;

    CRhinoViewport viewport;
    // Working on a copy keeps the display mode and screen size changes away from the user's
    // viewport.
    viewport.CopyFrom(view.ActiveViewport(), true);
    viewport.SetDisplayMode(ON_StandardDisplayModeId::Rendered);
    viewport.SetScreenSize(rect.Width(), rect.Height(), false);

    // Declared after the viewport copy: the pipeline goes first on every path.
    std::unique_ptr<CRhinoDisplayPipeline> pipeline(CreateDisplayPipeline(attributes->Pipeline()));
    if (!pipeline)
        return false;
    viewport.AttachPipeline(pipeline.get());
    if (!dib.CreateDib(rect.Width(), rect.Height(), 24, true, nullptr))
        return false;
    return pipeline->DrawToDib(dib, rect.Width(), rect.Height(), snapshotAttributes(*attributes));
}

bool captureViewSnapshot(CRhinoView* view, const std::wstring& path)
{
    if (!view)
        return false;
    CRhinoDib dib;
#if Q7_RHINO_VERSION >= 8
    ON_4iRect rect;
    view->GetClientRect(rect);
    if (!renderViewToDib(*view, rect, dib))
        return false;
    // The client rectangle's aspect is not kept: the image is stretched to a square.
    dib.Resize(ON_2iSize(kSnapshotSide, kSnapshotSide), 1);
#else
    if (!renderViewToDib(*view, ON_4iRect(0, 0, kSnapshotSide, kSnapshotSide), dib))
        return false;
#endif
    // WriteToFile's result is ignored, so true reports only that the drawing succeeded.
    dib.WriteToFile(path.c_str(), 0);
    return true;
}
