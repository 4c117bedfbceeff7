// The document event watcher of continuous sync. It is created with the sync controller and
// registered with Rhino for the controller's whole life. Recording document changes into the
// batch exporter's change set, and stopping the session when its document closes, are filled in
// with continuous sync; until then it only exists, registered, so the controller's life cycle is
// complete. User-interface thread only.
#pragma once

#include "rhinoSdk.h"
#include "rhinoSdkEventWatcher.h"

class Q7RhEventWatcher : public CRhinoEventWatcher {
public:
    Q7RhEventWatcher() = default;
    ~Q7RhEventWatcher() override = default;
};
