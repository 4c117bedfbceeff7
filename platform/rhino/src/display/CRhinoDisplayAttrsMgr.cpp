/*
 * Keeps three built-in display modes, wireframe, shaded and rendered, all drawn by the raster
 * pipeline, plus a set of mode ids marked unavailable. FindDisplayAttrs returns null for an id in
 * that set even though its attributes are still stored. setDisplayModeAvailable adds ids to that
 * set and takes them out.
 */
#include "rhinoSdkDisplayAttrsMgr.h"

#include <array>
#include <set>

#include "rhinoHost/Display.h"
#include "RasterPipelineId.h"

namespace {

struct Modes {
    std::array<CDisplayPipelineAttributes, 3> attributes;
    std::set<ON_UUID> unavailable;
};

Modes& modes()
{
    // Built once, on the first call to modes().
    static Modes all = [] {
        Modes m;
        m.attributes[0] = CDisplayPipelineAttributes(ON_StandardDisplayModeId::Wireframe, L"Wireframe",
                                                     rhinodisplay::rasterPipelineId());
        // Wireframe turns surface shading off, and the pipeline then draws no document geometry at
        // all, only the background.
        m.attributes[0].m_bShadeSurface = false;
        m.attributes[1] = CDisplayPipelineAttributes(ON_StandardDisplayModeId::Shaded, L"Shaded",
                                                     rhinodisplay::rasterPipelineId());
        // Shaded ignores object materials. Rendered keeps the default attributes.
        m.attributes[1].m_bUseObjectMaterial = false;
        m.attributes[2] = CDisplayPipelineAttributes(ON_StandardDisplayModeId::Rendered, L"Rendered",
                                                     rhinodisplay::rasterPipelineId());
        return m;
    }();
    return all;
}

} // namespace

const CDisplayPipelineAttributes* CRhinoDisplayAttrsMgr::FindDisplayAttrs(const ON_UUID& displayModeId)
{
    Modes& m = modes();
    // An unavailable id gives null even for a built-in mode, and an unknown id gives null too.
    if (m.unavailable.count(displayModeId))
        return nullptr;
    // The returned pointer refers to function-static storage, so it outlives the call.
    for (const CDisplayPipelineAttributes& attributes : m.attributes)
        if (attributes.Id() == displayModeId)
            return &attributes;
    return nullptr;
}

namespace rhinohost {

void setDisplayModeAvailable(const ON_UUID& displayModeId, bool available)
{
    // Repeated calls are harmless: inserting a present id or erasing an absent one changes
    // nothing.
    if (available)
        modes().unavailable.erase(displayModeId);
    else
        modes().unavailable.insert(displayModeId);
}

} // namespace rhinohost
