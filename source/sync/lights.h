// Sends every light of the document to the renderer in one batch (scale: centimetres per model
// unit). User-interface thread.
#pragma once

#include <vector>

#include "Q7Plugin.h"
#include "rhinoSdk.h"

void sendLights(SessionHandle session, CRhinoDoc* doc, float scale);

// The last light send's count of lights and its distinct light type codes, ascending (appended
// to types). Before any send: 0 and none.
void lightStatistics(int& count, std::vector<int>& types);
