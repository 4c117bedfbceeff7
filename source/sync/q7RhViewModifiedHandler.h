// The view-sync holder of one session: while enabled, the renderer's camera follows Rhino's
// active view. Created by the sync controller when a session starts, bound to that session's
// batch exporter. User-interface thread only.
//
// Listening to view changes and converting the viewport into the renderer's camera come with
// camera sync; this class keeps the switch the controller drives.
#pragma once

class Q7RhExporterBatch;

class Q7RhViewModifiedHandler {
public:
    explicit Q7RhViewModifiedHandler(Q7RhExporterBatch* batch);
    // Disables the holder when it is still enabled.
    ~Q7RhViewModifiedHandler();
    Q7RhViewModifiedHandler(const Q7RhViewModifiedHandler&) = delete;
    Q7RhViewModifiedHandler& operator=(const Q7RhViewModifiedHandler&) = delete;

    void enable();
    void disable();
    bool isEnabled() const { return enabled; }
    // Sends the camera of the active document's active view, enabled or not.
    void sendActiveViewCamera();

private:
    Q7RhExporterBatch* batch;
    bool enabled = false;
};
