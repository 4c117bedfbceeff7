// Sends every named view of the document to the renderer as a scene, then the scene list with
// the document's path. User-interface thread only.
#pragma once

#include "Q7Plugin.h"
#include "rhinoSdk.h"

// scale: centimetres per model unit; one that is not usable counts as metres. Reports
// "sync_camera" with the number of named views before the list is sent.
void sendScenes(SessionHandle session, CRhinoDoc* doc, float scale);
