/*
 * Copies viewport cameras, sets display modes and screen sizes, and keeps the viewport's half of
 * its two-way link with a display pipeline.
 */
#include "rhinoSdkViewport.h"

#include "rhinoSdkDisplayPipeline.h"

CRhinoViewport::~CRhinoViewport()
{
    if (m_pipeline && m_pipeline->m_viewport == this)
        m_pipeline->m_viewport = nullptr;
}

bool CRhinoViewport::CopyFrom(const CRhinoViewport& other, bool copyDisplayMode)
{
    // Copying onto itself does nothing. The pipeline link is never copied, so the copy keeps its
    // own pipeline.
    if (&other == this)
        return true;
    m_vp = other.m_vp;
    m_name = other.m_name;
    m_view = other.m_view;
    if (copyDisplayMode)
        m_displayMode = other.m_displayMode;
    return true;
}

bool CRhinoViewport::SetDisplayMode(const ON_UUID& displayModeId)
{
    // Any id is accepted, whether or not such a display mode exists.
    m_displayMode = displayModeId;
    return true;
}

bool CRhinoViewport::SetScreenSize(int width, int height, bool keepFrustum)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!keepFrustum) {
        // Keep the frustum's height and centre; its width follows the new proportions.
        double left, right, bottom, top, nearDist, farDist;
        // If the frustum cannot be read, only the screen port changes.
        if (m_vp.GetFrustum(&left, &right, &bottom, &top, &nearDist, &farDist)) {
            const double centre = 0.5 * (left + right);
            // Half-width is half the height times width over height: a frustum 2 high resized to
            // 800x400 becomes 4 wide, centred where it was.
            const double halfWidth = 0.5 * (top - bottom) * width / height;
            m_vp.SetFrustum(centre - halfWidth, centre + halfWidth, bottom, top, nearDist, farDist);
        }
    }
    return m_vp.SetScreenPort(0, width, 0, height);
}

bool CRhinoViewport::AttachPipeline(CRhinoDisplayPipeline* pipeline)
{
    // The old pipeline is unlinked only if it still points here, so a pipeline that has since
    // moved to another viewport keeps its new link.
    if (m_pipeline && m_pipeline->m_viewport == this)
        m_pipeline->m_viewport = nullptr;
    m_pipeline = pipeline;
    if (pipeline)
        pipeline->m_viewport = this;
    return true;
}
