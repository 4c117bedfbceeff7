// The host command "CaptureView FILE": writes the active view's 256 x 256 preview picture in the
// look of the pictures exports carry, drawn through the display pipeline.
#pragma once

void registerCaptureViewCommand();
