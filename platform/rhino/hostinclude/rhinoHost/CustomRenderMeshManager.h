// The host's view of the RDK's custom render mesh manager. Rhino 7's manager is not safe to call
// from several threads at once; the stand-in keeps a record of how many callers were inside it at
// once, so that a plug-in whose callers do not take turns is caught. A pause per call stands for
// a slow provider and lets callers that do not take turns meet.
#pragma once

#include <chrono>

namespace rhinohost {

struct CustomRenderMeshManagerRecord {
    // Calls of HasCustomRenderMeshes and CustomRenderMeshes since the last reset.
    int calls = 0;
    // The most callers inside the manager at the same moment since the last reset.
    int mostCallersAtOnce = 0;
};

// Starts a new record; every later call pauses for pausePerCall inside the manager.
void resetCustomRenderMeshManagerRecord(std::chrono::microseconds pausePerCall = std::chrono::microseconds(0));
CustomRenderMeshManagerRecord customRenderMeshManagerRecord();

} // namespace rhinohost
