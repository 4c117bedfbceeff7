// The packaged-scene export driver: the task graph of group nodes and model tasks over a working
// folder, which is then packed into the ".q7a" ZIP container next to the target. Built on the
// command's stack on the UI thread and destroyed after the export; only the task bodies and the
// packing's compression run on worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <taskflow/taskflow.hpp>

#include "common/GuidBytesLess.h"
#include "export/ExportOptions.h"
#include "progress/ProgressCallback.h"
#include "rhinoSdk.h"

class Q7RhinoExportContext;
struct GroupNode;

class Q7RhinoExporterTf {
public:
    class Q7RhinoExporterSub;
    class Q7RhinoExporterMerged;

    // One group node of the package: its own graph (run as a module task in its parent's graph),
    // the models finished in it and its child nodes. Shared by its parent, nodesBySceneId and the
    // tasks that capture it.
    struct TfNode {
        tf::Taskflow taskflow;
        // The node's last task.
        tf::Task end;
        // The last task of the node's chain; starts as the node's begin task.
        tf::Task tail;
        // Guards models against the parallel model tasks of this node.
        std::mutex mutex;
        // The merged model's folder: a model folder, or the working folder for a merged root.
        std::wstring modelDir;
        // The merged model of this node when objects are merged; empty otherwise.
        std::shared_ptr<Q7RhinoExporterMerged> merged;
        // Models of their own finished in this node, in the order their tasks finished.
        std::vector<std::shared_ptr<GroupNode>> models;
        // Child group nodes in creation order.
        std::vector<std::shared_ptr<TfNode>> children;
        // This node's entry of the group index.
        std::shared_ptr<GroupNode> group;
    };

    explicit Q7RhinoExporterTf(CRhinoDoc* document);
    ~Q7RhinoExporterTf();
    Q7RhinoExporterTf(const Q7RhinoExporterTf&) = delete;
    Q7RhinoExporterTf& operator=(const Q7RhinoExporterTf&) = delete;

    // Writes the options' objects as the package at options.targetPath. UI thread; blocks until the
    // export has ended, keeping the progress display current. Throws std::runtime_error with the
    // reason (for a failed task: the item's kind, name and id) when the export fails; the target
    // is then untouched. Either way the working folder is gone and sync mode is back on.
    void exportToQ7a(const ExportOptions& options);

    // The group node that receives the items of a layer; made, parents first, on first use. UI
    // thread, before the graph runs.
    std::shared_ptr<TfNode> tfNodeForLayer(const CRhinoLayer& layer);
    // Add the item's task to the graph of its group node. UI thread, before the graph runs.
    void addObjectTask(const CRhinoObject& object);
    void addInstanceTask(const CRhinoInstanceObject& instance);
    void addGroupTask(const CRhinoGroup& group);

    // Packs the working folder's content into a ZIP container at target. UI thread; the
    // compression runs on the packing's own executor. The archive is written under a free
    // temporary name next to the target and moved onto it only once it is complete and on the
    // disk, so an existing target is never replaced by a broken file. Throws std::runtime_error
    // with the reason when packing fails (the temporary file is removed) or when only the move
    // fails (the complete archive stays under its temporary name, and the message names both).
    // Every handle into the working folder is closed when it returns.
    void compressTo(const std::wstring& targetPath);

    // A path next to target that does not exist yet: target's stem with "__tmp." and its
    // extension (dot included) appended, as often as it takes.
    static std::filesystem::path makeUniqueArchivePath(const std::filesystem::path& target);

    // The progress range of a byte total: halved until it fits a signed 32-bit count, with the
    // factor positions are divided by.
    struct ScaledTotal {
        uint64_t total;
        uint64_t scale;
    };
    static ScaledTotal reduceCompressionTotal(uint64_t total);

    // Removes the working folder; a failure is logged, not thrown.
    void removeWorkingDir();

    std::shared_ptr<TfNode> root;
    std::map<GUID, std::shared_ptr<TfNode>, GuidBytesLess> nodesBySceneId;
    std::wstring workingDir;
    std::shared_ptr<Q7RhinoExportContext> context;
    CRhinoDoc* doc = nullptr;
    std::unique_ptr<ProgressCallback> progress;
    // Workers of the export's executor; 0: one per hardware thread (at least one).
    unsigned workerCount = 0;

private:
    // The task of one item (named `item` in its errors) in the node's graph: `exportItem(model)`
    // exports it into the node's merged model, or into a model of its own whose entry
    // `place(model, entry)` places; either way the progress advances by count.
    template <typename ExportItem, typename Place>
    void addTask(TfNode& node, std::string item, const ON_UUID& id, const ON_wString& name, int count,
                 ExportItem exportItem, Place place);
};
