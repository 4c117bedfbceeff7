// The sync controller: the one object behind the sync commands. It owns the continuous-sync
// session with the renderer and everything that lives as long as that session: the document
// event watcher, the batch exporter and the view-sync holder. Each operation first gives the
// update prompt its one chance, then checks its precondition against the sync state, does its
// work, updates the state and reports a usage event.
//
// User-interface thread only: operations run from commands, from the document watcher's close
// notification and from the idle handler's UI timer. Nothing here is locked.
#pragma once

#include <memory>
#include <string>

#include "Q7Plugin.h"
#include "SyncState.h"
#include "q7RhEventWatcher.h"
#include "rhinoSdk.h"

// Held by pointer: the commands that include this header need neither the batch exporter's task
// graph nor the view-sync holder.
class Q7RhExporterBatch;
class Q7RhViewModifiedHandler;

class SyncController {
public:
    // Registers and enables the document event watcher.
    SyncController();
    // At library detach. An open session stays open.
    ~SyncController();
    SyncController(const SyncController&) = delete;
    SyncController& operator=(const SyncController&) = delete;

    // Each returns true when it did its work; otherwise it has already told the user why.
    bool start(CRhinoDoc* document);
    // Always allowed, with or without a session.
    bool stop();
    bool autoSyncOn();
    bool autoSyncOff();
    bool viewSyncOn();
    bool viewSyncOff();
    bool sendModel();
    bool sendLights();
    bool sendScenes();
    bool showSettings();

    // Prints the plug-in's about line; neither prompts nor checks.
    void printVersion();

    CRhinoDoc* document() const { return doc; }
    SessionHandle sessionHandle() const { return session; }
    // Null before the first start; kept after stop until the next start.
    const Q7RhExporterBatch* batchExporter() const { return batch.get(); }

private:
    // True when the update prompt was shown: the operation then ends at once.
    bool updatePromptTakesOver();
    // The frame of the sync operations, in this order: the update prompt's one chance, op's
    // precondition checked for target, work (true when it did its work), the state update, then
    // after. The second form checks the session's document and has nothing after the update.
    template <class Work, class After>
    bool runOperation(SyncOperation op, CRhinoDoc* target, Work&& work, After&& after);
    template <class Work>
    bool runOperation(SyncOperation op, Work&& work);
    // The start itself; start adds what an exception after the session exists must undo.
    bool startSession(CRhinoDoc* document);
    // Runs work; a failure is logged and answers false, and one with a known cause (an exception
    // of the standard library's kind) also stops the session and tells the user why.
    template <class Work>
    bool stopOnFailure(const char* failure, Work&& work);
    // After the model went again at a new length factor: the lights and named views the session
    // sent, and the camera while view sync is on, go again at that factor.
    void followRescale();

    std::unique_ptr<Q7RhViewModifiedHandler> viewSyncHolder;
    CRhinoDoc* doc = nullptr;
    SessionHandle session = nullptr;
    Q7RhEventWatcher watcher;
    // Outlives stop; replaced by the next start.
    std::unique_ptr<Q7RhExporterBatch> batch;
    bool updatePromptPending = true;
    // The session sent the lights, the named views.
    bool lightsSent = false;
    bool scenesSent = false;
};

// Created on first use (thread-safe); destroyed when the plug-in library is detached.
SyncController& syncControllerInstance();

