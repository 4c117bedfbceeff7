// The continuous-sync engine of one renderer session. The sync controller creates it when a
// session starts, switches it on, has it send the whole model once, switches its idle-time
// sending on and off and asks it for one-shot sends. It owns the change set the document event
// watcher fills, the idle handler that decides when to send, the status-bar progress, the two
// batch policies that group objects and block references into renderer nodes, the render builder
// that turns meshes and materials into Q7Plugin calls, and an executor with one worker thread.
//
// Threading: everything here runs on the user-interface thread except the tasks of a flush,
// which run on the executor's worker while the user-interface thread waits and lets Rhino process
// messages. A send is never entered twice: a send asked for while one runs lower on the stack
// leaves the changes for the next idle turn. Switched off while a send pumps messages (the
// session stopped from a timer or by closing the document), the exporter lets the running tasks
// finish, and the send leaves out everything that would still touch the session or the document.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <taskflow/taskflow.hpp>

#include "ChangeSet.h"
#include "Q7Plugin.h"
#include "TaskFailures.h"
#include "rhinoSdk.h"

class BlockBatchPolicy;
class DynamicBatchPolicy;
class ProgressCallback;
class Q7RhEventWatcher;
class Q7RhIdleHandler;
class RhinoRenderBuilder;

class Q7RhExporterBatch {
public:
    // Registers the idle handler with Rhino, not yet enabled.
    Q7RhExporterBatch(Q7RhEventWatcher* watcher, SessionHandle session, CRhinoDoc* doc);
    // The owner switches the exporter off first, so the watcher no longer holds the change set.
    ~Q7RhExporterBatch();
    Q7RhExporterBatch(const Q7RhExporterBatch&) = delete;
    Q7RhExporterBatch& operator=(const Q7RhExporterBatch&) = delete;

    // On: recording starts into a fresh change set handed to the watcher, and idle-time sending is
    // switched on. Off: the watcher lets go of the change set, idle-time sending stops, the tasks
    // of a running flush are waited for, the change set is freed with whatever it held and the
    // session is forgotten; every send does nothing from then on.
    void enable(bool on);
    // Idle-time sending only; recording goes on either way.
    void enableIdleSync(bool on);
    bool isEnabled() const { return enabled; }
    bool isIdleSyncActive() const;
    // Something is recorded and not yet sent: objects, block definitions or materials, or the
    // model's units changed since the renderer got the model.
    bool hasChanges() const;
    // Null while recording is off.
    const ChangeSet* changeSet() const { return changes.get(); }

    // Sends every material, then every visible meshable object in buckets and every block
    // reference. The change set is neither read nor cleared.
    void exportAll();
    // Sends the changed materials, then the buckets, definitions and references the recorded
    // changes touch, and empties the change set. After a change of the model's units every bucket,
    // definition and reference is built again at the new length factor, in place, and then
    // afterRescale runs.
    void exportModification();
    void exportMaterialAll();
    void exportMaterialModified();
    // One recorded object: gone, hidden or no longer meshable objects leave the renderer; block
    // members are collected for their definitions; every other object moves to its bucket.
    void handleChangedObject(unsigned int serial, std::set<const CRhinoObject*>& definitionMembers,
                             const ON_UUID& id);
    // Builds the pending buckets and definitions on the worker, places the references, ends the
    // batch with Q7SendRaw and waits until the renderer has taken it. Throws SyncFailure when a
    // task failed (what the others built is sent all the same) or the renderer answered the batch
    // with an error.
    void flush();

    // A send runs: lower on this thread's stack, possibly pumping messages.
    bool isSending() const { return sendDepth > 0; }
    // The tasks of a flush run on the worker while this thread waits for them.
    bool isFlushRunning() const
    {
        return running.valid() && running.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
    // Runs f now when no send runs, else once the running send has ended. The controller destroys
    // a session this way, never under a send that still uses it.
    void afterSend(std::function<void()> f);

    // Shown in the model: visible, the attributes' visibility flag set and (Rhino 8) the layer
    // shown in the model.
    bool isObjectVisible(const CRhinoObject& object) const;

    SessionHandle session() const { return sessionHandle; }
    CRhinoDoc* document() const { return doc; }
    // Centimetres per model unit: the renderer works in centimetres. Read only while enabled.
    float unitScale() const;
    // What else the renderer holds at the length factor (lights, named views, the camera) is sent
    // again by this, once the model went again at a new factor. User-interface thread.
    std::function<void()> afterRescale;

    // Statistics of the session's sends, for the document-close usage event. The
    // Q7::Stats::TextureMapping kinds seen, ascending: a copy, since the document may close while
    // a flush's worker still reports.
    std::set<int> textureMappingStatistics() const;
    // A sent object used more than one texture-mapping channel.
    bool usesMultipleMappingChannels() const { return multiChannel.load(); }
    // The texture files of the materials sent in this session, each once.
    std::vector<std::wstring> textureFilePaths() const;

private:
    class SendScope;
    class ProgressScope;

    // Waits for the tasks of a flush that is still running (a stop entered from its message pump).
    void waitForRunningTasks();
    void endSend();

    CRhinoDoc* doc;
    Q7RhEventWatcher* watcher;
    std::unique_ptr<ChangeSet> changes;
    std::unique_ptr<Q7RhIdleHandler> idleHandler;
    // Shared by both policies; the worker advances it, the user-interface thread shows it.
    std::unique_ptr<ProgressCallback> progress;
    bool enabled = false;
    SessionHandle sessionHandle;
    // The length factor of the model the renderer holds; 0 before the whole model went.
    float sentScale = 0;
    std::unique_ptr<DynamicBatchPolicy> batchPolicy;
    // Guards textureMappingStats: the builder reports on whichever thread converts.
    mutable std::mutex statisticsMutex;
    std::set<int> textureMappingStats;
    std::atomic<bool> multiChannel{false};
    std::unique_ptr<RhinoRenderBuilder> builder;
    std::unique_ptr<BlockBatchPolicy> blockPolicy;
    std::unique_ptr<tf::Executor> executor;
    // The tasks of the running flush that failed.
    TaskFailures taskFailures;

    // The run of the flush in progress; invalid between flushes.
    tf::Future<void> running;
    int sendDepth = 0;
    // The status-bar meter of the running send is shown.
    bool progressShown = false;
    std::vector<std::function<void()>> afterSendQueue;
};
