// Sends every named view of the document to the renderer as a scene (scale: centimetres per
// model unit). User-interface thread.
#pragma once

#include "Q7Plugin.h"
#include "rhinoSdk.h"

void sendScenes(SessionHandle session, CRhinoDoc* doc, float scale);
