// Sends every light of the document to the renderer in one batch (scale: centimetres per model
// unit). User-interface thread.
#pragma once

#include "Q7Plugin.h"
#include "rhinoSdk.h"

void sendLights(SessionHandle session, CRhinoDoc* doc, float scale);
