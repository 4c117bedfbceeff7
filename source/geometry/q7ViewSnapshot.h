// The preview picture of a view: the view drawn in the Rendered display mode, written as a
// 256 x 256 image file. User-interface thread only.
#pragma once

#include <string>

#include "rhinoSdk.h"
#include "rhinoSdkDib.h"
#include "rhinoSdkView.h"

// Renders the view and writes a 256 x 256 image to path (format by extension: ".png"); false when
// nothing could be rendered. A failing write is not reported.
bool captureViewSnapshot(CRhinoView* view, const std::wstring& path);

// Draws the view in the Rendered mode into dib at the rectangle's size; false when the Rendered
// mode, a display pipeline or the image cannot be had.
bool renderViewToDib(CRhinoView& view, const ON_4iRect& rect, CRhinoDib& dib);
