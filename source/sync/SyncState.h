// The process-wide sync state and the preconditions of the sync controller's operations.
// User-interface thread only.
#pragma once

#include "rhinoSdk.h"

struct SyncState {
    bool connected = false; // a session was started and not stopped
    bool viewSync = false;  // the renderer's camera follows the active view
};

enum SyncOperation {
    OpStart = 1,
    OpStop = 2,
    OpSync = 3,
    OpViewSyncOn = 4,
    OpViewSyncOff = 5,
    OpSendScenes = 6,
    OpSendLights = 7,
};

// false/false at load.
SyncState& syncStateInstance();

// Whether the operation may run now; when not, tells the user why (command line or message box,
// in the system's language).
bool checkOperationAllowed(const SyncState& state, CRhinoDoc* doc, SyncOperation op);
// Applies the operation's effect and returns a copy of the new state.
SyncState updateSyncState(SyncState& state, SyncOperation op);
