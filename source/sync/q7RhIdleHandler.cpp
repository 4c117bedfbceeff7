#include "q7RhIdleHandler.h"

#include <exception>

#include "Q7Plugin.h"
#include "SyncModeLock.h"
#include "cmdImplement.h"
#include "connectResult.h"
#include "logging/q7Logging.h"
#include "q7Client.h"
#include "q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

// The session cannot go on: stopped once the notification has returned, then the code's message
// (none for a failure without a code).
void stopFromTimer(int code)
{
    Q7RhTimerUtil::setTimeout(0, [code] {
        syncControllerInstance().stop();
        if (code != ConnectOk)
            showConnectResult(code);
    });
}

} // namespace

Q7RhIdleHandler::Q7RhIdleHandler(const ON_UUID& plugInId) : CRhinoIsIdle(plugInId) {}

void Q7RhIdleHandler::Notify(const CParameters&)
{
    Q7RhExporterBatch* batch = target;
    if (!batch || !batch->isEnabled() || !batch->isIdleSyncActive() || !batch->hasChanges())
        return;
    // Held for the whole flush, its workers' nodes included. While a packaged export runs the
    // changes stay recorded for the first idle time after it.
    const auto modeHold = SyncModeLock::trySync();
    if (!modeHold.owns_lock())
        return;
    try {
        const SessionHandle session = batch->session();
        const int code = Q7ProcessedSyncConnect(session);
        // 4: the renderer renders and still takes batches.
        if ((code & ~ConnectRendererRendering) == 0) {
            batch->exportModification();
        } else if (code == ConnectBusy) {
            waitWhileRendererBusy(session);
            batch->exportModification();
        } else {
            Q7_LOG_WARN("the renderer answered {}: continuous sync stops", code);
            stopFromTimer(code);
        }
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("continuous sync failed and stops: {}", e.what());
        stopFromTimer(ConnectOk);
    } catch (...) {
        Q7_LOG_ERROR("continuous sync failed and stops: unknown exception");
        stopFromTimer(ConnectOk);
    }
}
