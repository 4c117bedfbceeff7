/*
 * Maps plain objects to buckets and turns changed buckets into renderer nodes. bucket_name picks a
 * name from the object's key, and add_object and remove_object move ids between buckets, recording
 * each touched bucket in pendingBuckets. build_tasks turns that list into one task per bucket
 * whose pending count is positive. Each task walks the bucket's objects with its own scene walker,
 * writes the node under the session write lock, and clears the count only on success. Buckets are
 * shared through shared_ptr between the maps and the tasks.
 */
#include "DynamicBatchPolicy.h"

#include <deque>
#include <exception>
#include <utility>

#include "MeshEntry.h"
#include "Q7Plugin.h"
#include "Q7RhVisitorV2.h"
#include "SessionWriteLock.h"
#include "common/q7TextConversion.h"
#include "geometry/q7GeometryConversion.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "progress/ProgressCallback.h"
#include "q7RhRenderBuilder.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkGroup.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkObject.h"

namespace {

// Only bucket_name opens a new bucket at this size; add_object itself puts an id in whatever
// bucket it is given.
constexpr size_t kBucketCapacity = 100;

// The object's live top group, else its layer.
ON_UUID bucketKey(const CRhinoDoc& doc, const CRhinoObject& object)
{
    const ON_3dmObjectAttributes& attributes = object.Attributes();
    // A top group that is missing, deleted or hidden falls back to the layer key.
    const int top = attributes.TopGroup();
    if (top != -1) {
        const CRhinoGroup* group = doc.m_group_table[top];
        if (group && !group->IsDeleted() && !group->IsHidden())
            return group->Id();
    }
    return doc.m_layer_table[attributes.m_layer_index].Id();
}

} // namespace

DynamicBatchPolicy::DynamicBatchPolicy(RhinoRenderBuilder* renderBuilder, ProgressCallback* progressCallback,
                                       CRhinoDoc* document, void* linkedSession)
    : session(linkedSession), doc(document), builder(renderBuilder), progress(progressCallback)
{
}

std::string_view DynamicBatchPolicy::bucket_name(const CRhinoObject& object)
{
    const ON_UUID key = bucketKey(*doc, object);
    std::vector<std::string>& names = keyNames[key];
    if (names.empty()) {
        names.push_back(fmt::format("{}", key));
        return names.back();
    }
    // Only the newest bucket of the key is filled; one that lost objects stays as it is.
    const auto last = bucketsByName.find(names.back());
    // If the newest name has no bucket yet (the name was handed out but nothing was added), it is
    // reused. Example: a key with text K and names {K, K-1}, where K-1 holds 100 objects, gets
    // K-2, because size() is 2.
    if (last != bucketsByName.end() && last->second->objectIds.size() >= kBucketCapacity)
        names.push_back(fmt::format("{}-{}", names.front(), names.size()));
    return names.back();
}

std::shared_ptr<Bucket> DynamicBatchPolicy::get_bucket(std::string_view name)
{
    const auto found = bucketsByName.find(name);
    if (found != bucketsByName.end())
        return found->second;
    auto bucket = std::make_shared<Bucket>();
    bucket->name = std::string(name);
    bucket->nodeName = wideFromAcp(bucket->name);
    bucketsByName.emplace(bucket->name, bucket);
    return bucket;
}

void DynamicBatchPolicy::add_object(const ON_UUID& id, std::string_view name)
{
    // Removing first keeps each id in at most one bucket. Moving within the same bucket raises its
    // pending count twice, once there and once below.
    remove_object(id);
    std::shared_ptr<Bucket> bucket = get_bucket(name);
    bucket->objectIds.insert(id);
    ++bucket->pending;
    // try_emplace leaves an existing entry alone, so a bucket is listed once however many changes
    // it had.
    pendingBuckets.try_emplace(bucket->name, bucket);
    objectBuckets[id] = std::move(bucket);
}

void DynamicBatchPolicy::remove_object(const ON_UUID& id)
{
    const auto found = objectBuckets.find(id);
    if (found == objectBuckets.end())
        return;
    Bucket& bucket = *found->second;
    if (bucket.objectIds.erase(id)) {
        ++bucket.pending;
        pendingBuckets.try_emplace(bucket.name, found->second);
    } else {
        Q7_LOG_ERROR("Should not reached here.");
    }
    objectBuckets.erase(found);
}

tf::Taskflow DynamicBatchPolicy::build_tasks()
{
    tf::Taskflow graph;
    const unsigned int serial = doc->RuntimeSerialNumber();
    // Only the buckets changed since they were last built are looked at: a large model has
    // thousands of buckets, and an edit touches one or two. Those an earlier run built leave the
    // list here; a failed one is still pending and gets its task again.
    for (auto it = pendingBuckets.begin(); it != pendingBuckets.end();) {
        // Only a successful task brings the count to 0, and only then does the bucket leave the
        // list.
        if (it->second->pending <= 0) {
            it = pendingBuckets.erase(it);
            continue;
        }
        // The lambda holds its own shared_ptr, so the bucket lives as long as the graph. The tasks
        // have no edges between them.
        graph.emplace([this, b = it->second, serial] { exportBucketTask(serial, *b); });
        ++it;
    }
    return graph;
}

void DynamicBatchPolicy::exportBucketTask(unsigned int serial, Bucket& bucket)
{
    const SessionHandle s = static_cast<SessionHandle>(session);
    bool open = false;
    try {
        std::vector<MeshEntry> entries;
        Q7RhVisitorV2 walker(1, doc);
        walker.meshCallback = [&entries](const CRhinoObject& owner, ON_MeshWrapper mesh, MaterialIdentifier material,
                                         const ON_Xform&) {
            // The walker's transform is not kept; bucket entries carry the identity, matching the
            // identity matrix the node is opened with.
            entries.push_back(MeshEntry{&owner, std::move(mesh), material, ON_Xform::IdentityTransformation});
        };
        // Objects deleted or purged since they were added no longer resolve and add nothing.
        for (const ON_UUID& id : bucket.objectIds)
            if (const CRhinoObject* object = CRhinoObject::FromId(serial, id))
                walker.visitObject(object);

        // A bucket whose objects are all gone still sends its node, empty. Nothing else is sent
        // into the session while the node is open.
        SessionWriteLock write(s);
        // Meshes are gathered before the lock is taken, so the lock covers only the sending.
        MaxBeginNode(s, bucket.nodeName.c_str(), kIdentityMatrix.data(), true);
        open = true;
        for (MeshEntry& entry : entries)
            builder->sendMesh(*entry.object, entry.mesh, entry.material.material);
        // open is cleared first, so an exception from MaxEndNode itself is not followed by a
        // second MaxEndNode in the handler.
        open = false;
        MaxEndNode(s);
    } catch (const std::exception& e) {
        if (open)
            MaxEndNode(s);
        // Returning skips the reset below: the bucket keeps its pending count, and the next
        // build_tasks schedules it again.
        Q7_REPORT_TASK_FAILURE(failures, fmt::format("bucket node {} was not built: {}", bucket.name, e.what()));
        return;
    } catch (...) {
        if (open)
            MaxEndNode(s);
        Q7_REPORT_TASK_FAILURE(failures, fmt::format("bucket node {} was not built: unknown exception", bucket.name));
        return;
    }
    if (progress)
        progress->advance(static_cast<int>(bucket.pending));
    bucket.pending = 0;
}

void DynamicBatchPolicy::rebuildAll()
{
    for (const auto& [name, bucket] : bucketsByName) {
        if (bucket->objectIds.empty())
            continue;
        ++bucket->pending;
        pendingBuckets.try_emplace(name, bucket);
    }
}

std::shared_ptr<Bucket> DynamicBatchPolicy::bucketOf(const ON_UUID& id) const
{
    const auto found = objectBuckets.find(id);
    return found == objectBuckets.end() ? nullptr : found->second;
}

DynamicBatchPolicy::DefinitionIds DynamicBatchPolicy::collectModifiedDefinitions(
    const CRhinoDoc& doc, const std::set<const CRhinoObject*>& members, const DefinitionIds& seeds)
{
    // Seeds in pointer order, as the walk below visits them.
    std::set<const CRhinoInstanceDefinition*> start;
    const CRhinoInstanceDefinitionTable& table = doc.m_instance_definition_table;
    for (int i = 0; i < table.InstanceDefinitionCount(); ++i) {
        const CRhinoInstanceDefinition* definition = table[i];
        if (!definition || definition->IsHidden() || definition->IsDeleted())
            continue;
        bool seed = seeds.count(definition->Id()) > 0;
        if (!seed && !members.empty()) {
            ON_SimpleArray<const CRhinoObject*> objects;
            definition->GetObjects(objects);
            for (int k = 0; k < objects.Count() && !seed; ++k)
                seed = members.count(objects[k]) > 0;
        }
        if (seed)
            start.insert(definition);
    }

    // The seeds and every definition that contains one of them, breadth first; only definitions
    // placed in the model are sent again.
    DefinitionIds result;
    std::deque<const CRhinoInstanceDefinition*> queue(start.begin(), start.end());
    std::set<const CRhinoInstanceDefinition*> visited;
    while (!queue.empty()) {
        const CRhinoInstanceDefinition* definition = queue.front();
        queue.pop_front();
        if (!definition)
            continue;
        ON_SimpleArray<const CRhinoInstanceObject*> references;
        // A definition without references is left out of the result but still passes its
        // containers on. Example: A inside B inside a placed C, with A and B unplaced, yields only
        // C.
        if (definition->GetReferences(references, 0) > 0)
            result.insert(definition->Id());
        // visited is set when a definition leaves the queue, so one reached by two paths may be
        // handled twice (the result set absorbs that), while cycles still end.
        visited.insert(definition);
        ON_SimpleArray<const CRhinoInstanceDefinition*> containers;
        definition->GetContainers(containers);
        for (int k = 0; k < containers.Count(); ++k)
            if (containers[k] && !visited.count(containers[k]))
                queue.push_back(containers[k]);
    }
    return result;
}
