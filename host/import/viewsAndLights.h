// The scene's cameras as named views, a perspective view that shows the whole model, and the
// scene's lights.
#pragma once

#include "ImportContext.h"

namespace rhinoimport {

// Perspective cameras give perspective named views, orthographic ones parallel named views.
void importCameras(ImportContext& context);
// The "Perspective" view, looking at the model's box from the front right, above; it becomes
// the active view.
void addModelView(ImportContext& context);
// Point, spot, directional and area (rectangular) lights; ambient lights too. Each on the layer
// of its node.
void importLights(ImportContext& context);

} // namespace rhinoimport
