// Draws the visible objects of a document into a rasterizer: their render meshes (or custom
// render meshes), block references through their definitions, each mesh in its material's colour.
#pragma once

#include "Rasterizer.h"
#include "rhinoSdkDisplayPipelineAttributes.h"

class CRhinoDoc;

namespace rhinodisplay {

void drawDocument(Rasterizer& rasterizer, const CRhinoDoc& doc, const CDisplayPipelineAttributes& attributes);

} // namespace rhinodisplay
