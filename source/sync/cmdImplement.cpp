#include "cmdImplement.h"

#include "common/q7PlugInAccess.h"
#include "logging/q7Logging.h"
#include "plugin/Q7TidelinkPlugin.h"

SyncController::SyncController() = default;

SyncController::~SyncController() = default;

SyncController& syncControllerInstance()
{
    static SyncController controller;
    return controller;
}

void SyncController::printVersion() { RhinoApp().Print(static_cast<const wchar_t*>(plugInInstance()->aboutLine())); }

bool SyncController::unavailable(const char* operation)
{
    Q7_LOG_WARN("{} is not available in this build", operation);
    return false;
}

bool SyncController::start(CRhinoDoc*) { return unavailable("start"); }
bool SyncController::stop() { return unavailable("stop"); }
bool SyncController::autoSyncOn() { return unavailable("autoSyncOn"); }
bool SyncController::autoSyncOff() { return unavailable("autoSyncOff"); }
bool SyncController::viewSyncOn() { return unavailable("viewSyncOn"); }
bool SyncController::viewSyncOff() { return unavailable("viewSyncOff"); }
bool SyncController::sendModel() { return unavailable("sendModel"); }
bool SyncController::sendLights() { return unavailable("sendLights"); }
bool SyncController::sendScenes() { return unavailable("sendScenes"); }
bool SyncController::showSettings() { return unavailable("showSettings"); }
