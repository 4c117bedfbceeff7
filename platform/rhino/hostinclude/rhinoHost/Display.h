// The host's side of the display modes: which of them exist. Product code never includes this
// header. User-interface thread only.
#pragma once

#include "opennurbs.h"

namespace rhinohost {

// Takes a standard display mode away (CRhinoDisplayAttrsMgr::FindDisplayAttrs then gives null)
// or gives it back.
void setDisplayModeAvailable(const ON_UUID& displayModeId, bool available);

} // namespace rhinohost
