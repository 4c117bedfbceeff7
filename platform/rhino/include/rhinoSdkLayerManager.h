// The layer manager window.
#pragma once

#include "opennurbs.h"

class CRhinoDoc;

// Fills the indices of the layers selected in the layer manager; returns their count, or -1
// (and an empty list) when the layer manager window is not visible.
int RhinoLayerManagerSelectedLayers(CRhinoDoc& doc, ON_SimpleArray<int>& layerIndices);
// The same for the active document.
int RhinoLayerManagerSelectedLayers(ON_SimpleArray<int>& layerIndices);
