// The display modes the host knows: Wireframe, Shaded and Rendered.
#pragma once

#include "rhinoSdkDisplayPipelineAttributes.h"

class CRhinoDisplayAttrsMgr {
public:
    // The settings of the display mode with that id; null when the host has no such mode.
    // The record lives as long as the application. User-interface thread only.
    static const CDisplayPipelineAttributes* FindDisplayAttrs(const ON_UUID& displayModeId);
};
