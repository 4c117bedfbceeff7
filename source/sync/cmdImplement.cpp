/*
 * Implements the sync controller's operations on one frame, runOperation, which runs the update
 * prompt, the precondition check against the shared SyncState, the work, the state update and then
 * the after step. Start creates the session while holding SyncModeLock shared and links it to the
 * renderer. It then builds the batch exporter and the view-sync holder on that session. Stop drops
 * the holder and switches the exporter off, and it defers destroying the session until any send in
 * progress has ended. Sync failures go through stopOnFailure, and followRescale is the exporter's
 * callback for resending at a new length factor.
 */
#include "cmdImplement.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <utility>

#include "FirstSyncMarker.h"
#include "SessionWriteLock.h"
#include "SyncModeLock.h"
#include "analytics/Q7ReporterPair.h"
#include "common/q7PlugInAccess.h"
#include "connectRenderer.h"
#include "connectResult.h"
#include "geometry/q7LengthUnit.h"
#include "lights.h"
#include "logging/q7Logging.h"
#include "namedViews.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "q7RhExporterBatch.h"
#include "q7RhViewModifiedHandler.h"
#include "rendererQueries.h"
#include "ui/Q7CWxDialog.h"
#include "update/q7SettingsPanel.h"
#include "update/q7UpdateCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t durationMs(Clock::time_point startMark)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startMark).count();
    // Truncated to whole milliseconds: 1,234,567,890 ns gives 1234.57, which is stored as 1234.
    return static_cast<int64_t>(static_cast<double>(ns) / 1e9 * 1000);
}

// "start" and "sync_live" carry the renderer version, the operation and how long it took.
void reportTimed(const char* event, const char* operation, Clock::time_point startMark)
{
    Q7ReporterPair reporter(event);
    reporter.addProperty("q7_version", getRendererVersion());
    reporter.addProperty("operation", operation);
    reporter.addProperty("duration", durationMs(startMark));
}

} // namespace

SyncController::SyncController()
{
    watcher.Register();
    watcher.Enable(true);
}

SyncController::~SyncController()
{
    watcher.Enable(false);
    watcher.UnRegister();
    // Then the members go in reverse order: the batch exporter, the watcher, the view-sync holder.
}

SyncController& syncControllerInstance()
{
    static SyncController controller;
    return controller;
}

bool SyncController::updatePromptTakesOver()
{
    // The prompt gets one chance per controller: the flag is cleared before promptForUpdate, so
    // later operations skip it whatever the prompt answers.
    if (!updatePromptPending)
        return false;
    updatePromptPending = false;
    return promptForUpdate();
}

template <class Work, class After>
bool SyncController::runOperation(SyncOperation op, CRhinoDoc* target, Work&& work, After&& after)
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, target, op))
        return false;
    // A failed work leaves the state untouched and skips after, so a refused start stays
    // disconnected.
    if (!work())
        return false;
    updateSyncState(state, op);
    after();
    return true;
}

template <class Work>
bool SyncController::runOperation(SyncOperation op, Work&& work)
{
    // None of the operations using this form look at the document in checkOperationAllowed; doc
    // only fills the parameter.
    return runOperation(op, doc, work, [] {});
}

template <class Work>
bool SyncController::stopOnFailure(const char* failure, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("{}: {}", failure, e.what());
        // The nested stop always tears down: the prompt has already had its chance and OpStop is
        // always allowed. The outer operation then returns false and skips its own state update.
        stop();
        showSyncFailure(e);
        return false;
    } catch (...) {
        Q7_LOG_ERROR("{}: unknown error", failure);
        return false;
    }
}

void SyncController::printVersion() { RhinoApp().Print(static_cast<const wchar_t*>(plugInInstance()->aboutLine())); }

bool SyncController::start(CRhinoDoc* document)
{
    try {
        return startSession(document);
    } catch (const std::exception& e) {
        // Before the session existed nothing needs undoing; after, the session must not stay
        // open half started.
        if (!session)
            throw;
        Q7_LOG_ERROR("the session could not be started: {}", e.what());
        stop();
        showSyncFailure(e);
        return false;
    }
}

bool SyncController::startSession(CRhinoDoc* document)
{
    Clock::time_point startMark;
    return runOperation(
        OpStart, document,
        [&] {
            doc = document;
            {
                // The mode and the session made in it go together: no export switches in between.
                const auto modeHold = SyncModeLock::trySync();
                // trySync never waits, so a start during a packaged export fails at once rather
                // than blocking the thread that export pumps messages on.
                if (!modeHold.owns_lock()) {
                    Q7_LOG_WARN("a sync session cannot start while a packaged export runs");
                    return false;
                }
                int syncMode = 1;
                SetSyncMode(&syncMode);
                session = CreateSession();
            }
            // Set after session creation, so the reported duration covers linking, the first
            // export and the after step.
            startMark = Clock::now();

            // connectRenderer leaves the session to its caller, so a failed link destroys it here
            // and clears the handle; start's catch then sees no session and rethrows.
            if (!connectRenderer(doc, session)) {
                DestroySession(session);
                session = nullptr;
                return false;
            }

            // Replacing the pointer destroys the exporter that an earlier stop left behind.
            batch = std::make_unique<Q7RhExporterBatch>(&watcher, session, doc);
            // Reset so that followRescale resends only what this session has sent.
            lightsSent = false;
            scenesSent = false;
            batch->afterRescale = [this] { followRescale(); };
            batch->enable(true);
            batch->exportAll();
            viewSyncHolder = std::make_unique<Q7RhViewModifiedHandler>(batch.get());
            return true;
        },
        [&] {
            // Runs after the state became connected with view sync on; the holder exists because
            // the work made it.
            viewSyncHolder->enable();
            viewSyncHolder->sendActiveViewCamera();

            // Declared before the event, so the event goes out first and the marker is written last.
            FirstSyncMarker marker;
            reportTimed("start", marker.exists() ? "sync" : "first_sync", startMark);
        });
}

bool SyncController::stop()
{
    Clock::time_point startMark;
    return runOperation(
        OpStop, doc,
        [&] {
            startMark = Clock::now();
            doc = nullptr;
            viewSyncHolder.reset();
            // The exporter itself stays until the next start. Switching it off lets the tasks of a
            // flush that pumps messages below us finish first.
            if (batch && batch->isEnabled())
                batch->enable(false);
            if (session) {
                // A send below us on this thread may still use the session: it goes when the
                // send has ended.
                const SessionHandle closing = std::exchange(session, nullptr);
                // Captures the handle by value because the lambda may run after this frame has
                // returned.
                auto destroy = [closing] { DestroySession(closing); };
                if (batch)
                    batch->afterSend(destroy);
                else
                    destroy();
            }
            return true;
        },
        [&] { reportTimed("start", "stop", startMark); });
}

bool SyncController::autoSyncOn()
{
    // viewSyncOn inside runs as its own nested operation; if view sync is already on, it prints
    // and refuses, and its result is ignored here.
    return runOperation(OpSync, [&] {
        return stopOnFailure("continuous sync could not be switched on", [&] {
            const auto startMark = Clock::now();
            // Switching on while idle sync is already active only reports the event.
            if (!batch->isIdleSyncActive()) {
                batch->enableIdleSync(true);
                // Sends the active view's camera once, whether or not view sync is on.
                viewSyncHolder->sendActiveViewCamera();
                viewSyncOn();
            }
            reportTimed("sync_live", "start", startMark);
            return true;
        });
    });
}

bool SyncController::autoSyncOff()
{
    return runOperation(OpSync, [&] {
        return stopOnFailure("continuous sync could not be switched off", [&] {
            const auto startMark = Clock::now();
            if (batch->isIdleSyncActive())
                batch->enableIdleSync(false);
            reportTimed("sync_live", "stop", startMark);
            return true;
        });
    });
}

bool SyncController::sendModel()
{
    return runOperation(OpSync, [&] {
        // Returns false without telling the user anything.
        if (!batch || !batch->isEnabled())
            return false;
        return stopOnFailure("the model could not be sent", [&] {
            batch->exportModification();
            Q7ReporterPair reporter("sync_once");
            reporter.addProperty("sync_once", "");
            return true;
        });
    });
}

bool SyncController::viewSyncOn()
{
    return runOperation(
        OpViewSyncOn, doc,
        [&] {
            // Reached only while connected, which holds only after a start whose work built the
            // holder; stop resets both together.
            viewSyncHolder->enable();
            return true;
        },
        [] {
            Q7ReporterPair reporter("sync_view");
            reporter.addProperty("operation", "sync");
        });
}

bool SyncController::viewSyncOff()
{
    return runOperation(OpViewSyncOff, [&] {
        viewSyncHolder->disable();
        Q7ReporterPair reporter("sync_view");
        reporter.addProperty("operation", "unsync");
        return true;
    });
}

bool SyncController::sendLights()
{
    return runOperation(OpSendLights, [&] {
        // Held for the whole send, so the lights never land inside a node the batch worker has
        // open.
        SessionWriteLock write(session);
        ::sendLights(session, doc, centimetresPerModelUnit(doc->ModelUnits()));
        // Recorded so that followRescale resends the lights at a new factor.
        lightsSent = true;
        return true;
    });
}

bool SyncController::sendScenes()
{
    return runOperation(OpSendScenes, [&] {
        SessionWriteLock write(session);
        ::sendScenes(session, doc, centimetresPerModelUnit(doc->ModelUnits()));
        scenesSent = true;
        return true;
    });
}

void SyncController::followRescale()
{
    const float scale = centimetresPerModelUnit(doc->ModelUnits());
    {
        // One lock covers both sends, so no worker node falls between them; it is released before
        // the camera is sent.
        SessionWriteLock write(session);
        if (lightsSent)
            ::sendLights(session, doc, scale);
        if (scenesSent)
            ::sendScenes(session, doc, scale);
    }
    // The camera goes again only while view sync is on; the holder is null after a stop.
    if (viewSyncHolder && syncStateInstance().viewSync)
        viewSyncHolder->sendActiveViewCamera();
}

bool SyncController::showSettings()
{
    // Settings gives the update prompt its chance too, but it has no precondition and changes no
    // state.
    if (updatePromptTakesOver())
        return false;
    {
        Q7CWxDialog dialog;
        dialog.content = buildSettingsPanel;
        dialog.DoModal();
    }
    Q7ReporterPair reporter("setting");
    reporter.addProperty("operation", "");
    reporter.addProperty("setting", "");
    return true;
}
