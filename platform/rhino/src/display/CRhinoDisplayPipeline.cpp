/*
 * Renders the document of a viewport's parent view into a dib with the software rasterizer.
 * Pipeline and viewport point to each other, and each destructor clears the other side's pointer
 * only when that pointer still points back.
 */
#include "rhinoSdkDisplayPipeline.h"

#include <algorithm>
#include <cmath>

#include "RasterPipelineId.h"
#include "Rasterizer.h"
#include "SceneDrawer.h"
#include "rhinoSdkView.h"
#include "rhinoSdkViewport.h"

CRhinoDisplayPipeline::~CRhinoDisplayPipeline()
{
    if (m_viewport && m_viewport->m_pipeline == this)
        m_viewport->m_pipeline = nullptr;
}

bool CRhinoDisplayPipeline::DrawToDib(CRhinoDib& dib, int width, int height, const CDisplayPipelineAttributes& attributes)
{
    // Needs an attached viewport, a parent view that has a document, and a camera that yields a
    // world-to-clip transform.
    if (!m_viewport || width <= 0 || height <= 0)
        return false;
    const CRhinoView* view = m_viewport->ParentView();
    const CRhinoDoc* doc = view ? view->GetDocument() : nullptr;
    const ON_Viewport& vp = m_viewport->VP();
    ON_Xform worldToClip;
    if (!doc || !vp.GetXform(ON::world_cs, ON::clip_cs, worldToClip))
        return false;
    // The dib is recreated white only when its size differs. Its old pixels otherwise remain, but
    // resolve overwrites every one of them.
    if ((dib.Width() != width || dib.Height() != height) && !dib.CreateDib(width, height, 24, true))
        return false;

    // The antialiasing count becomes samples per side: 4 gives 2, so the rasterizer works at twice
    // the width and height and resolve averages 2x2 blocks. 8 also gives 2, and 0 or 1 gives 1.
    const int samples = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(std::max(1, attributes.m_nAntiAliasing)))));
    // The light shines along the camera direction.
    rhinodisplay::Rasterizer rasterizer(width * samples, height * samples, worldToClip, vp.CameraDirection(),
                                        attributes.m_bSmoothShading, attributes.m_SolidColor);
    if (attributes.m_bShadeSurface)
        rhinodisplay::drawDocument(rasterizer, *doc, attributes);
    rasterizer.resolve(dib, samples);
    return true;
}

// Only the raster pipeline's class id yields a pipeline, returned as a new heap object; any other
// id gives null.
CRhinoDisplayPipeline* CreateDisplayPipeline(const ON_UUID& pipelineClassId)
{
    return pipelineClassId == rhinodisplay::rasterPipelineId() ? new CRhinoDisplayPipeline() : nullptr;
}
