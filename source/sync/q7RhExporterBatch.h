// The continuous-sync engine of one renderer session: switched on by the sync controller at
// start, asked for the whole model once, then sending the recorded changes at idle time or on
// request. User-interface thread only.
//
// The change set, the idle handler and the sending itself come with continuous sync; this class
// keeps the switches the controller drives, so that the controller's operations and states
// already work end to end.
#pragma once

#include "Q7Plugin.h"
#include "rhinoSdk.h"

class Q7RhEventWatcher;

class Q7RhExporterBatch {
public:
    Q7RhExporterBatch(Q7RhEventWatcher* watcher, SessionHandle session, CRhinoDoc* doc);
    ~Q7RhExporterBatch();
    Q7RhExporterBatch(const Q7RhExporterBatch&) = delete;
    Q7RhExporterBatch& operator=(const Q7RhExporterBatch&) = delete;

    // On: recording starts (a fresh change set) and idle-time sending is switched on.
    // Off: recording stops and idle-time sending with it.
    void enable(bool on);
    // Idle-time sending only; recording goes on either way.
    void enableIdleSync(bool on);
    bool isEnabled() const { return enabled; }
    bool isIdleSyncActive() const { return idleSyncActive; }

    // Sends the whole model.
    void exportAll();
    // Sends the changes recorded so far.
    void exportModification();

    SessionHandle session() const { return sessionHandle; }
    CRhinoDoc* document() const { return doc; }
    // Centimetres per model unit: the renderer works in centimetres.
    float unitScale() const;

private:
    CRhinoDoc* doc;
    Q7RhEventWatcher* watcher;
    bool enabled = false;
    bool idleSyncActive = false;
    SessionHandle sessionHandle;
};
