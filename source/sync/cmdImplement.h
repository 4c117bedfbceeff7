// The sync controller: the one object behind the sync commands. It owns the continuous-sync
// session with the renderer and everything that lives as long as the session. UI thread only.
#pragma once

#include "Q7Plugin.h"
#include "rhinoSdk.h"

class SyncController {
public:
    SyncController();
    ~SyncController();
    SyncController(const SyncController&) = delete;
    SyncController& operator=(const SyncController&) = delete;

    // Each returns true when it did its work; it has already told the user otherwise.
    bool start(CRhinoDoc* doc);
    bool stop();
    bool autoSyncOn();
    bool autoSyncOff();
    bool viewSyncOn();
    bool viewSyncOff();
    bool sendModel();
    bool sendLights();
    bool sendScenes();
    bool showSettings();

    // Prints the plug-in's about line.
    void printVersion();

private:
    // Stands for the operations whose units are not part of this build yet: logs and refuses.
    bool unavailable(const char* operation);

    CRhinoDoc* doc = nullptr;
    SessionHandle session = nullptr;
    bool updatePromptPending = true;
};

// Created on first use (thread-safe); destroyed when the plug-in library is detached.
SyncController& syncControllerInstance();
