// How continuous sync sends block references. For every definition in use a bucket keeps its
// references; each reference reaches the renderer either as a standalone node (the definition's
// meshes in the reference's transform) or as a duplicate of a template node (the meshes placed
// once at a representative reference's transform). References share a template when they share a
// material and a compatible transform class: every such reference when the whole model is sent,
// at least five of them when references change later.
//
// Threading: the public operations run on the user-interface thread; the tasks of build_tasks run
// on the executor's worker, each on its own bucket. Nothing is locked: the flush waits for the run
// to end before it calls flush_references, and the user-interface thread leaves the policy alone
// while the run lasts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <taskflow/taskflow.hpp>

#include "BlockDefBucket.h"
#include "BlockRefBucket.h"
#include "BlockRefNode.h"
#include "common/GuidBytesLess.h"
#include "MaterialIdentifier.h"
#include "TaskFailures.h"
#include "opennurbs.h"

class CRhinoDoc;
class CRhinoInstanceDefinition;
class CRhinoInstanceObject;
class ProgressCallback;
class RhinoRenderBuilder;

class BlockBatchPolicy {
public:
    BlockBatchPolicy(RhinoRenderBuilder* builder, ProgressCallback* progress, CRhinoDoc* doc, void* session);
    BlockBatchPolicy(const BlockBatchPolicy&) = delete;
    BlockBatchPolicy& operator=(const BlockBatchPolicy&) = delete;

    // A reference found when the whole model is sent; it reaches the renderer when its bucket is
    // next grouped. A reference without a definition is skipped with a warning.
    void add_instance(const CRhinoInstanceObject* reference);
    // A reference changed since the last send: its node is deleted and the reference placed
    // again. A reference without a definition is skipped with a warning after its old node went.
    void update_instance(const CRhinoInstanceObject* reference);
    // An object deleted, hidden or otherwise gone; ids that are no known reference are ignored.
    void remove_object(const ON_UUID& id);
    // The definition's geometry changed: its references are grouped and sent again.
    void mark_definition_modified(const CRhinoInstanceDefinition* definition);
    // Every definition's references are grouped and sent again, under the same node names.
    void rebuildAll();
    // One independent task per bucket that has something to send, in definition-id order. The
    // tasks run on the executor's worker and keep the buckets alive.
    tf::Taskflow build_tasks();
    // After the run of build_tasks' graph: deletes and duplicates every reference waiting for its
    // template. References of a template that was not built cleanly in that run stay waiting.
    void flush_references();

    // The transform's class: bits BlockRefNode::kDiagonal, kSimilarity and kOrthogonal of its
    // linear part; none when the transform does not decompose. Pure function: any thread.
    static BlockRefNode::Shape classifyTransform(const ON_Xform& xform);

    std::map<ON_UUID, std::shared_ptr<BlockDefBucket>, GuidBytesLess> instances;
    std::map<ON_UUID, std::shared_ptr<BlockDefBucket>, GuidBytesLess> definitions;
    RhinoRenderBuilder* builder;
    ProgressCallback* progress;
    CRhinoDoc* doc;
    void* session;
    // Told of every task that fails; none when null.
    TaskFailures* failures = nullptr;

private:
    std::shared_ptr<BlockDefBucket> definitionBucket(const CRhinoInstanceDefinition& definition);
    void addReference(BlockDefBucket& b, const CRhinoInstanceObject& reference);
    std::shared_ptr<BlockRefNode> makeRefNode(const CRhinoInstanceObject& reference) const;
    void placeReference(BlockDefBucket& b, const CRhinoInstanceObject& reference);
    void removeReference(BlockDefBucket& b, const ON_UUID& id);
    void deleteReferenceNode(BlockDefBucket& b, const ON_UUID& id);
    // The bucket's references wait to be grouped and sent again by its next task.
    static void regroupLater(BlockDefBucket& b);

    // Runs on the executor's worker.
    void exportBlockDefinitionTask(BlockDefBucket& b);

    // The grouping, shared by the block task (regroup) and the UI thread (placeReference).
    static void registerTemplate(BlockDefBucket& b, const std::shared_ptr<BlockRefBucket>& t);
    static void regroup(BlockDefBucket& b);
    static void makeTemplate(BlockDefBucket& b, const std::string& name, const MaterialIdentifier& materialId,
                             std::vector<std::shared_ptr<BlockRefNode>> list);
    static std::string templateName(const BlockDefBucket& b, const MaterialIdentifier& materialId);
};
