// The view-sync holder of one session: while enabled, the renderer's camera follows Rhino's
// active view. Created by the sync controller when a session starts, bound to that session's
// batch exporter, from which every send takes the session and the length factor. User-interface
// thread only; in the Rhino 6 build the view poller's thread hands its sends to that thread too.
//
// Renderers of 2.7.0.0 or later receive the camera entity (a perspective or a two-point
// perspective camera); parallel views, and every view for older renderers, go as one legacy call.
#pragma once

#include <array>
#include <memory>

#include "Q7Plugin.h"
#include "rhinoSdk.h"

class Q7RhExporterBatch;

class Q7RhViewModifiedHandler {
public:
    // Registers nothing yet.
    explicit Q7RhViewModifiedHandler(Q7RhExporterBatch* batch);
    // Unregisters the notification handler when it is still registered and enabled (Rhino 6:
    // stops the poller's thread).
    ~Q7RhViewModifiedHandler();
    Q7RhViewModifiedHandler(const Q7RhViewModifiedHandler&) = delete;
    Q7RhViewModifiedHandler& operator=(const Q7RhViewModifiedHandler&) = delete;

    // Registered and enabled, or neither.
    void enable();
    void disable();
    bool isEnabled() const;

    void sendCamera(const ON_Viewport& viewport);
    // The camera of the active document's active view (Rhino 6: the application's active view),
    // enabled or not; nothing without one.
    void sendActiveViewCamera();

private:
    // What tells the holder of view changes: the host's view-modified notification handler
    // (Q7RhViewModifiedHandlerImpl). The Rhino 6 host has no such notification: a poller
    // (Q7RhViewPoller) watches the view instead. q7RhViewModifiedHandler.cpp defines it as the
    // one of the build's Rhino version.
    class ViewWatch;
    std::unique_ptr<ViewWatch> handler;
    // 10: nothing sent on the entity path yet; 1: a two-point perspective went last; 0: another.
    std::unique_ptr<int> projectionState;
    Q7RhExporterBatch* batch;
};

// The camera entity's sends. projectionState is the holder's; unitFactor in centimetres per unit.
void sendEntityCamera(int& projectionState, const ON_Viewport& viewport, SessionHandle session, float unitFactor);
void sendPerspectiveCamera(SessionHandle session, const wchar_t* id, const std::array<float, 9>& camera, float fovH,
                           float fovV);
// The camera record with the field of view its projection gives, in one call.
void sendLegacyCamera(const ON_Viewport& viewport, SessionHandle session, float unitFactor);
