// How continuous sync groups the plain (non-block) objects of the document into renderer nodes.
// Objects that share a key (their live top group, else their layer) fill buckets of at most 100
// objects; every bucket is one node, built again as a whole when one of its objects changes. The
// first bucket of a key is named by the key's GUID text, the n-th further one by that text and
// "-n". Names and buckets stay for the policy's lifetime, so node ids are stable between sends.
//
// Threading: the user-interface thread changes the maps, and only while no flush runs. The tasks
// of a flush (on the executor's single worker) read the buckets they hold and reset their pending
// counts; the user-interface thread leaves the policy alone until the run has completed, so
// nothing is locked.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <taskflow/taskflow.hpp>

#include "Bucket.h"
#include "ChangeSet.h"
#include "TaskFailures.h"
#include "common/GuidBytesLess.h"
#include "opennurbs.h"

class CRhinoDoc;
class CRhinoObject;
class ProgressCallback;
class RhinoRenderBuilder;

class DynamicBatchPolicy {
public:
    using DefinitionIds = std::set<ON_UUID, GuidBytesLess>;

    DynamicBatchPolicy(RhinoRenderBuilder* builder, ProgressCallback* progress, CRhinoDoc* doc, void* session);
    DynamicBatchPolicy(const DynamicBatchPolicy&) = delete;
    DynamicBatchPolicy& operator=(const DynamicBatchPolicy&) = delete;

    // The name of the bucket the object goes into now: its key's newest bucket, or a new one when
    // that holds 100 objects. Older buckets of the key are not refilled. The view stays valid until
    // the next call.
    std::string_view bucket_name(const CRhinoObject& object);
    // The bucket of that name, made empty on first use.
    std::shared_ptr<Bucket> get_bucket(std::string_view name);
    // Takes the object out of its bucket, if any, and puts it into the named one; both become
    // pending (the same bucket twice when it stays).
    void add_object(const ON_UUID& id, std::string_view name);
    // Takes the object out of its bucket, which becomes pending; an id never added is ignored.
    void remove_object(const ON_UUID& id);
    // Every bucket holding objects is built again at the next flush, in place: its node keeps its
    // name, so the renderer replaces it.
    void rebuildAll();

    // One independent task per pending bucket, in name order; each builds its bucket's node
    // anew on the executor's worker and keeps the bucket alive while the graph lives.
    tf::Taskflow build_tasks();

    // The definitions to send again after members changed: every live, listed definition that has
    // one of the members, or whose id is among the extra seeds (definitions added or changed), and
    // every definition that contains one of those, directly or through others, each kept only
    // when it has references among the document's objects.
    static DefinitionIds collectModifiedDefinitions(const CRhinoDoc& doc, const std::set<const CRhinoObject*>& members,
                                                    const DefinitionIds& seeds = {});

    // The buckets by name, for the flush and for diagnostics.
    const std::map<std::string, std::shared_ptr<Bucket>, std::less<>>& buckets() const { return bucketsByName; }
    // The bucket the object was last put into; null when it is in none.
    std::shared_ptr<Bucket> bucketOf(const ON_UUID& id) const;

    void* session;
    CRhinoDoc* doc;
    RhinoRenderBuilder* builder;
    ProgressCallback* progress;
    // Told of every task that fails; none when null.
    TaskFailures* failures = nullptr;

private:
    // Runs on the executor's worker: the node of every render mesh of the bucket's objects that
    // still resolve in the document of that serial number. A failure is logged with the node id;
    // the node is closed and the bucket stays pending, to be built again at the next flush.
    void exportBucketTask(unsigned int serial, Bucket& bucket);

    std::map<ON_UUID, std::shared_ptr<Bucket>, GuidBytesLess> objectBuckets;
    std::map<ON_UUID, std::vector<std::string>, GuidBytesLess> keyNames;
    std::map<std::string, std::shared_ptr<Bucket>, std::less<>> bucketsByName;
    // The buckets made pending since the last build_tasks, by name; some may have been built since.
    std::map<std::string, std::shared_ptr<Bucket>, std::less<>> pendingBuckets;
};
