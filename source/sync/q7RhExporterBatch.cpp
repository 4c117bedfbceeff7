#include "q7RhExporterBatch.h"

#include <chrono>
#include <utility>

#include "BlockBatchPolicy.h"
#include "DynamicBatchPolicy.h"
#include "PerfTrace.h"
#include "RhRdkDocument.h"
#include "SessionWriteLock.h"
#include "connectResult.h"
#include "common/q7PlugInIdentity.h"
#include "geometry/q7LengthUnit.h"
#include "logging/q7Logging.h"
#include "meshable.h"
#include "progress/RhinoProgressCallbackGeneric.h"
#include "q7Client.h"
#include "q7RhEventWatcher.h"
#include "q7RhIdleHandler.h"
#include "q7RhRenderBuilder.h"
#include "ui/UiText.h"

namespace {

// How long the user-interface thread waits for the worker before it lets Rhino process messages.
constexpr auto kRunSlice = std::chrono::milliseconds(67);
const wchar_t* const kExportingMesh = L"Exporting mesh.";

} // namespace

// Marks a send on the stack; the outermost one runs what waited for the send to end.
class Q7RhExporterBatch::SendScope {
public:
    explicit SendScope(Q7RhExporterBatch& exporter) : batch(exporter) { ++batch.sendDepth; }
    ~SendScope() { batch.endSend(); }
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

private:
    Q7RhExporterBatch& batch;
};

// The status-bar meter of one stage of a send, finished on every way out. A stop entered from a
// message pump finishes it early, while the document is still there.
class Q7RhExporterBatch::ProgressScope {
public:
    ProgressScope(Q7RhExporterBatch& exporter, uint64_t count, const wchar_t* text) : batch(exporter)
    {
        batch.progressShown = true;
        // Starting the meter lets Rhino process messages.
        batch.progress->start(0, count, text);
    }
    ~ProgressScope()
    {
        if (batch.progressShown) {
            batch.progressShown = false;
            batch.progress->finish();
        }
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Q7RhExporterBatch& batch;
};

Q7RhExporterBatch::Q7RhExporterBatch(Q7RhEventWatcher* eventWatcher, SessionHandle session, CRhinoDoc* document)
    : doc(document), watcher(eventWatcher), sessionHandle(session)
{
    idleHandler = std::make_unique<Q7RhIdleHandler>(ON_UuidFromString(kPlugInIdText));
    idleHandler->Register();

    builder = std::make_unique<RhinoRenderBuilder>(doc, session);
    builder->statsCallback = [this](Q7::Stats::TextureMapping kind) {
        std::lock_guard lock(statisticsMutex);
        textureMappingStats.insert(static_cast<int>(kind));
    };
    builder->multiChannelCallback = [this] { multiChannel.exchange(true); };

    progress = makeRhinoProgressCallback(doc);
    batchPolicy = std::make_unique<DynamicBatchPolicy>(builder.get(), progress.get(), doc, session);
    batchPolicy->failures = &taskFailures;
    blockPolicy = std::make_unique<BlockBatchPolicy>(builder.get(), progress.get(), doc, session);
    blockPolicy->failures = &taskFailures;
    executor = std::make_unique<tf::Executor>(1);
}

Q7RhExporterBatch::~Q7RhExporterBatch()
{
    // Should the owner not have switched recording off, the watcher must not keep a pointer to
    // the change set freed here.
    if (changes)
        watcher->setChangeSet(nullptr);
    changes.reset();
    // Joins the worker before anything its tasks read goes away.
    executor.reset();
    blockPolicy.reset();
    builder.reset();
    batchPolicy.reset();
    progress.reset();
    // Unhooks itself from Rhino.
    idleHandler.reset();
}

void Q7RhExporterBatch::enable(bool on)
{
    if (on) {
        // Whatever an earlier session left unsent is of no use to this one.
        changes = std::make_unique<ChangeSet>();
        watcher->setChangeSet(changes.get());
        idleHandler->setTarget(this);
        idleHandler->Enable(true);
    } else {
        // The watcher lets go first, so it never points at a freed change set.
        watcher->setChangeSet(nullptr);
        idleHandler->setTarget(nullptr);
        idleHandler->Enable(false);
        waitForRunningTasks();
        // A send below on this thread must not show its meter on a document that may be gone
        // when it returns.
        if (progressShown) {
            progressShown = false;
            progress->finish();
        }
        changes.reset();
        // The controller destroys the session next; nothing here may use it again.
        sessionHandle = nullptr;
    }
    enabled = on;
}

void Q7RhExporterBatch::enableIdleSync(bool on)
{
    idleHandler->setTarget(on ? this : nullptr);
    idleHandler->Enable(on);
}

bool Q7RhExporterBatch::isIdleSyncActive() const
{
    return idleHandler && idleHandler->IsRegistered() && idleHandler->IsEnabled();
}

bool Q7RhExporterBatch::hasChanges() const
{
    return changes && (changes->hasObjectChanges() || changes->hasMaterialChanges() ||
                       (sentScale != 0 && unitScale() != sentScale));
}

void Q7RhExporterBatch::afterSend(std::function<void()> f)
{
    if (sendDepth == 0)
        f();
    else
        afterSendQueue.push_back(std::move(f));
}

void Q7RhExporterBatch::endSend()
{
    if (--sendDepth > 0)
        return;
    auto queued = std::exchange(afterSendQueue, {});
    for (auto& f : queued)
        f();
}

void Q7RhExporterBatch::waitForRunningTasks()
{
    if (running.valid())
        running.wait();
}

bool Q7RhExporterBatch::isObjectVisible(const CRhinoObject& object) const
{
    // The attributes' one-byte visibility flag is their active space: none hides the object.
    if (!object.IsVisible() || object.Attributes().m_space == ON::no_space)
        return false;
#if Q7_RHINO_VERSION >= 8
    return object.ObjectLayer().ModelIsVisible();
#else
    return true;
#endif
}

float Q7RhExporterBatch::unitScale() const { return centimetresPerModelUnit(doc->ModelUnits()); }

std::set<int> Q7RhExporterBatch::textureMappingStatistics() const
{
    std::lock_guard lock(statisticsMutex);
    return textureMappingStats;
}

std::vector<std::wstring> Q7RhExporterBatch::textureFilePaths() const
{
    std::set<std::wstring> seen;
    std::vector<std::wstring> paths;
    builder->forEachMaterialRecord([&](const MaterialRecord& record) {
        for (const auto& texture : record.textures)
            if (texture && !texture->path.empty() && seen.insert(texture->path).second)
                paths.push_back(texture->path);
    });
    return paths;
}

void Q7RhExporterBatch::exportAll()
{
    if (!enabled || isSending()) {
        Q7_LOG_WARN("the whole model is not sent: {}", enabled ? "a send is running" : "the exporter is off");
        return;
    }
    SendScope send(*this);
    PerfTrace trace("EXPORT_ALL");
    sentScale = unitScale();
    exportMaterialAll();
    if (!enabled)
        return;

    uint64_t count = 0;
    {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* object = it.First(); object; object = it.Next())
            ++count;
    }
    ProgressScope meter(*this, count, kExportingMesh);
    if (!enabled)
        return;

    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
        // Hidden objects come when they are shown: the change set then records them.
        if (!isMeshable(*object) || !isObjectVisible(*object))
            continue;
        if (object->ObjectType() == ON::instance_reference) {
            if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object))
                blockPolicy->add_instance(reference);
            continue;
        }
        batchPolicy->add_object(object->ModelObjectId(), batchPolicy->bucket_name(*object));
    }
    flush();
}

void Q7RhExporterBatch::exportModification()
{
    if (!enabled)
        return;
    if (isSending()) {
        // Asked from a message pump of the running send: the changes go out at the next turn.
        Q7_LOG_INFO("a send is running; the changes wait for the next one");
        return;
    }
    SendScope send(*this);
    PerfTrace trace("EXPORT_MODIFICATION");
    const unsigned int serial = doc->RuntimeSerialNumber();
    // Materials before meshes, so a mesh never names a material the renderer does not have yet.
    exportMaterialModified();
    if (!enabled)
        return;

    ProgressScope meter(*this, changes->objects().size(), kExportingMesh);
    if (!enabled)
        return;
    // The renderer holds the model at another length factor: every node is built again in place.
    const float scale = unitScale();
    const bool rescaled = sentScale != 0 && scale != sentScale;
    if (rescaled) {
        Q7_LOG_INFO("the model's units changed: the whole model is sent again");
        batchPolicy->rebuildAll();
        blockPolicy->rebuildAll();
        sentScale = scale;
    }
    std::set<const CRhinoObject*> definitionMembers;
    for (const auto& [id, entry] : changes->objects())
        handleChangedObject(serial, definitionMembers, id);

    // Definitions added or changed as such (a member removed or hidden, a layer under the block)
    // are sent again as well as those of changed members.
    DynamicBatchPolicy::DefinitionIds changedDefinitions;
    for (const auto& [id, entry] : changes->instanceDefinitions())
        if (entry.flags & (ChangeSet::kDefinitionAdded | ChangeSet::kDefinitionModified))
            changedDefinitions.insert(id);
    const auto definitions =
        DynamicBatchPolicy::collectModifiedDefinitions(*doc, definitionMembers, changedDefinitions);
    const CRhinoInstanceDefinitionTable& table = doc->m_instance_definition_table;
    for (const ON_UUID& id : definitions) {
        const int index = table.FindInstanceDefinition(id, true);
        if (const CRhinoInstanceDefinition* definition = index < 0 ? nullptr : table[index])
            blockPolicy->mark_definition_modified(definition);
    }
    // Edits that arrive while the flush pumps messages land in the emptied set, for the next turn.
    changes->clear();
    flush();
    if (rescaled && enabled && afterRescale)
        afterRescale();
}

void Q7RhExporterBatch::handleChangedObject(unsigned int serial, std::set<const CRhinoObject*>& definitionMembers,
                                            const ON_UUID& id)
{
    const CRhinoObject* object = CRhinoObject::FromId(serial, id);
    if (!object || !isMeshable(*object) || !isObjectVisible(*object) || object->IsDeleted()) {
        batchPolicy->remove_object(id);
        blockPolicy->remove_object(id);
        progress->advance(1);
        return;
    }
    if (object->ObjectType() == ON::instance_reference && !object->IsInstanceDefinitionGeometry()) {
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object))
            blockPolicy->update_instance(reference);
    } else if (object->IsInstanceDefinitionGeometry()) {
        // Not sent by itself: its definition and the definitions around it are.
        definitionMembers.insert(object);
    } else {
        batchPolicy->add_object(id, batchPolicy->bucket_name(*object));
    }
}

void Q7RhExporterBatch::exportMaterialAll()
{
    if (!enabled)
        return;
    PerfTrace trace("EXPORT_MATERIAL_ALL");
    const CRhRdkContentList& list = CRhRdkDocument::Get(*doc).MaterialList();
    ProgressScope meter(*this, static_cast<uint64_t>(list.Count()), txtProcessingMaterial);
    if (!enabled)
        return;
    if (const CRhRdkMaterial* material = builder->defaultMaterial())
        builder->exportMaterial(*material, false);
    uint64_t position = 0;
    for (const CRhRdkContent* content : list) {
        progress->setPosition(++position);
        if (const auto* material = dynamic_cast<const CRhRdkMaterial*>(content))
            builder->exportMaterial(*material, false);
    }
}

void Q7RhExporterBatch::exportMaterialModified()
{
    if (!enabled)
        return;
    PerfTrace trace("EXPORT_MATERIAL_MODIFIED");
    const ChangeSet::Ids ids = changes->materials();
    ProgressScope meter(*this, ids.size(), txtProcessingMaterial);
    if (!enabled)
        return;
    const CRhRdkContentList& list = CRhRdkDocument::Get(*doc).MaterialList();
    uint64_t position = 0;
    for (const ON_UUID& id : ids) {
        progress->setPosition(++position);
        // An id the list no longer resolves, or one of another kind of content, is skipped.
        if (const auto* material = dynamic_cast<const CRhRdkMaterial*>(list.Find(id)))
            builder->exportMaterial(*material, true);
    }
}

void Q7RhExporterBatch::flush()
{
    if (!enabled)
        return;
    SendScope send(*this);
    PerfTrace trace("FLUSH");
    tf::Taskflow bucketGraph = batchPolicy->build_tasks();
    tf::Taskflow blockGraph = blockPolicy->build_tasks();
    tf::Taskflow graph;
    graph.composed_of(bucketGraph);
    graph.composed_of(blockGraph);
    std::string failed;
    {
        PerfTrace buckets("FLUSH_BUCKETS");
        {
            PerfTrace run("FLUSH_EXECUTOR_RUN");
            running = executor->run(graph);
            // Rhino stays responsive: the meter moves and messages are processed, which may
            // stop the session (enable(false) then waits for the run itself).
            while (running.wait_for(kRunSlice) == std::future_status::timeout)
                progress->refresh();
            // Dropped without its result: a failed task has logged its node, told taskFailures
            // and stays pending.
            running = {};
            failed = taskFailures.take();
            if (!enabled)
                return;
            SessionWriteLock write(sessionHandle);
            blockPolicy->flush_references();
        }
        PerfTrace sendTrace("FLUSH_SEND");
        SessionWriteLock write(sessionHandle);
        Q7SendRaw(sessionHandle);
    }
    int code = ConnectOk;
    {
        PerfTrace wait("FLUSH_WAIT_FOR_Q7");
        code = waitWhileRendererBusy(sessionHandle);
    }
    // Stopped while the wait let Rhino process messages: nothing is left to report.
    if (!enabled)
        return;
    // The renderer shows only part of the document: the send that started this one fails.
    if ((code & ~ConnectRendererRendering) != 0)
        throw SyncFailure(code, fmt::format("the renderer answered the batch with {}", code));
    if (!failed.empty())
        throw SyncFailure(ConnectOk, failed);
}
