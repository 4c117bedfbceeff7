// Rhino's application settings, as passed to CRhinoEventWatcher::OnAppSettingsChanged.
#pragma once

#include "opennurbs.h"

class CRhinoAppSettings {
public:
    // The render plug-in that renders by default (the same as CRhinoApp::GetDefaultRenderApp).
    ON_UUID DefaultRenderApp() const;
};
