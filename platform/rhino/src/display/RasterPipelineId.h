// Class id of the host's one display pipeline, the rasterizer.
#pragma once

#include "opennurbs.h"

namespace rhinodisplay {

inline ON_UUID rasterPipelineId() { return ON_UuidFromString("3c2f6e0a-58d1-4c7e-9b7a-0f5e2d6c1a94"); }

} // namespace rhinodisplay
