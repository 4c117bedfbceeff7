#include "q7RhIdleHandler.h"

#include <exception>
#include <string>
#include <utility>

#include "Q7Plugin.h"
#include "SyncModeLock.h"
#include "cmdImplement.h"
#include "connectResult.h"
#include "logging/q7Logging.h"
#include "q7Client.h"
#include "q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

// The session cannot go on: stopped once the notification has returned, then the user is told
// why (the code's message, or the reason when the renderer gave no code).
void stopFromTimer(int code, std::string reason)
{
    Q7RhTimerUtil::setTimeout(0, [code, reason = std::move(reason)] {
        syncControllerInstance().stop();
        showSyncFailure(code, reason);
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
        const int ready = code == ConnectBusy ? waitWhileRendererBusy(session) : code;
        if ((ready & ~ConnectRendererRendering) == 0) {
            batch->exportModification();
        } else {
            Q7_LOG_WARN("the renderer answered {}: continuous sync stops", ready);
            stopFromTimer(ready, {});
        }
    } catch (const SyncFailure& e) {
        Q7_LOG_ERROR("continuous sync failed and stops: {}", e.what());
        stopFromTimer(e.code, e.what());
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("continuous sync failed and stops: {}", e.what());
        stopFromTimer(ConnectOk, e.what());
    } catch (...) {
        Q7_LOG_ERROR("continuous sync failed and stops: unknown exception");
        stopFromTimer(ConnectOk, "unknown exception");
    }
}
