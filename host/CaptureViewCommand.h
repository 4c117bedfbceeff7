// The host command "CaptureView FILE": writes the active view's 256 x 256 preview picture the
// way the plug-in's export makes "icon.png" (the plug-in's captureViewSnapshot, linked in).
#pragma once

void registerCaptureViewCommand();
