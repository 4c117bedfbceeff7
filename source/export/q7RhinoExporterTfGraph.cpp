// The export driver's task graph: group nodes per layer group, one task per exported object,
// block instance or Rhino group, the run with the progress display, and what follows it.
#include "q7RhinoExporterTf.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "Q7Plugin.h"
#include "common/ScopeGuard.h"
#include "common/q7TextConversion.h"
#include "common/stdpaths.h"
#include "export/GroupNode.h"
#include "export/groupInfo.h"
#include "export/objectVisibility.h"
#include "export/packageLayout.h"
#include "export/q7RhinoExportContext.h"
#include "export/q7RhinoExporterMerged.h"
#include "export/q7RhinoExporterSub.h"
#include "export/q7RhinoInstanceHandler.h"
#include "geometry/q7ViewSnapshot.h"
#include "logging/q7Logging.h"
#include "progress/RhinoProgressCallbackGeneric.h"
#include "sync/SyncModeLock.h"
#include "ui/UiText.h"

namespace fs = std::filesystem;

namespace {

using TfNode = Q7RhinoExporterTf::TfNode;
using Model = Q7RhinoExporterTf::Q7RhinoExporterSub;

// The working folder beside the target: the target's stem directly followed by the local time.
// Made here and only here, so the export never works in (nor removes) a folder it did not make:
// a taken name gets "-2", "-3", ... Throws with the reason when no folder can be made.
fs::path makeWorkingDir(const fs::path& target, std::time_t now)
{
    const std::string stamp = fmt::format("{:%Y-%m-%d-%H-%M-%S}", fmt::localtime(now));
    fs::path base = target.parent_path() / target.stem();
    base += stamp;
    constexpr int kMaxTries = 1000;
    for (int i = 1; i <= kMaxTries; ++i) {
        fs::path candidate = base;
        if (i > 1)
            candidate += "-" + std::to_string(i);
        std::error_code ec;
        if (fs::create_directory(candidate, ec))
            return candidate;
        // Taken, by a folder or by anything else of that name: the next name.
        if (ec && ec != std::errc::file_exists)
            throw std::runtime_error("the working folder \"" + stdpaths::utf8(candidate) + "\" could not be made: " +
                                     ec.message());
    }
    throw std::runtime_error("no free working folder name beside \"" + stdpaths::utf8(target) + "\"");
}

// Names the item a task failed on, so the user can find it.
template <typename Body>
auto namedTask(std::string item, Body body)
{
    return [item = std::move(item), body = std::move(body)]() mutable {
        try {
            body();
        } catch (const std::exception& e) {
            throw std::runtime_error(item + ": " + e.what());
        }
    };
}

std::string describe(const char* kind, const ON_wString& name, const ON_UUID& id)
{
    return fmt::format("{} \"{}\" ({})", kind, utf8FromWide(static_cast<const wchar_t*>(name)), guidToString(id));
}

std::shared_ptr<GroupNode> modelEntry(const ON_UUID& id, const ON_wString& name, const TfNode& node,
                                      const ON_BoundingBox& box)
{
    return std::make_shared<GroupNode>(guidToString(id), utf8FromWide(static_cast<const wchar_t*>(name)),
                                       node.group->id, box);
}

void appendModel(TfNode& node, std::shared_ptr<GroupNode> model)
{
    std::lock_guard lock(node.mutex);
    node.models.push_back(std::move(model));
}

void beginModel(Model& model)
{
    ExportStart(model.session);
    model.instanceHandler->beginExport();
}

void endModel(Model& model, const std::wstring& modelDir)
{
    model.instanceHandler->endExport();
    ExportEnd(model.session);
    model.writeModelFiles(modelDir, ON_CreateId());
}

// The item as a model of its own in dir, entered in the node: `exportItem` fills the model, `place`
// sets the entry's placement from the finished model.
template <typename ExportItem, typename Place>
void addOwnModel(CRhinoDoc* doc, TfNode& node, const std::wstring& dir, const ON_UUID& id, const ON_wString& name,
                 const ExportItem& exportItem, const Place& place)
{
    Model model(doc, dir);
    beginModel(model);
    exportItem(model);
    endModel(model, dir);
    auto entry = modelEntry(id, name, node, model.box);
    place(model, *entry);
    appendModel(node, std::move(entry));
}

// A model keeps the placement its box gives it.
void placeByBox(Model&, GroupNode&) {}

} // namespace

std::shared_ptr<TfNode> Q7RhinoExporterTf::tfNodeForLayer(const CRhinoLayer& layer)
{
    const ExportOptions& options = context->options;
    const std::shared_ptr<Q7SceneNode> scene =
        context->sceneNodeAtDepth(layer, options.groupLevel - (options.mergeObjects ? 0 : 1));
    if (!scene)
        return root;
    if (const auto found = nodesBySceneId.find(scene->id); found != nodesBySceneId.end())
        return found->second;

    // Parents first, so a child's module task lies inside its parent's graph.
    std::shared_ptr<TfNode> parent = root;
    if (context->nodesByLayerIndex.contains(scene->parentLayerIndex))
        parent = tfNodeForLayer((*context->layerTable)[scene->parentLayerIndex]);

    auto node = std::make_shared<TfNode>();
    node->group = std::make_shared<GroupNode>(guidToString(scene->id), scene->name, parent->group->id);
    node->modelDir = modelDirFor(*this, scene->id);
    if (options.mergeObjects)
        node->merged = std::make_shared<Q7RhinoExporterMerged>(doc, node->modelDir);
    parent->children.push_back(node);

    TfNode* self = node.get();
    node->tail = node->taskflow.emplace([self] {
        if (self->merged)
            beginModel(*self->merged);
    });
    node->end = node->taskflow.emplace([self] {
        if (self->merged) {
            endModel(*self->merged, self->modelDir);
            self->group->box = self->merged->box;
        } else {
            for (const auto& model : self->models)
                self->group->box.Union(model->box);
        }
        // Children are complete: their module tasks precede this one.
        for (const auto& child : self->children)
            self->group->box.Union(child->group->box);
        self->group->setTranslationFromBox();
    });

    tf::Task module = parent->taskflow.composed_of(node->taskflow);
    parent->tail.precede(module);
    module.precede(parent->end);
    parent->tail = module;
    nodesBySceneId[scene->id] = node;
    return node;
}

template <typename ExportItem, typename Place>
void Q7RhinoExporterTf::addTask(TfNode& node, std::string item, const ON_UUID& id, const ON_wString& name, int count,
                                ExportItem exportItem, Place place)
{
    // Tasks hold their node by plain pointer: the node owns its graph, and a task owning the node
    // would keep both, and a merged model's session, alive for ever. The driver's tree outlives
    // the run.
    TfNode* self = &node;
    // Only a node with a merged model chains its items; an item that falls to a root without one
    // (a Rhino group outside the selected layers) becomes a model of its own there.
    if (node.merged) {
        tf::Task task = node.taskflow.emplace(namedTask(std::move(item), [this, self, count, exportItem] {
            exportItem(*self->merged);
            progress->advance(count);
        }));
        node.tail.precede(task);
        task.precede(node.end);
        node.tail = task;
        return;
    }
    auto ownModel = [this, self, dir = modelDirFor(*this, id), id, name, count, exportItem, place] {
        addOwnModel(doc, *self, dir, id, name, exportItem, place);
        progress->advance(count);
    };
    node.taskflow.emplace(namedTask(std::move(item), std::move(ownModel))).precede(node.end);
}

void Q7RhinoExporterTf::addObjectTask(const CRhinoObject& object)
{
    const ON_3dmObjectAttributes& attributes = object.Attributes();
    addTask(
        *tfNodeForLayer(object.ObjectLayer()), describe("object", attributes.m_name, attributes.m_uuid),
        attributes.m_uuid, attributes.m_name, 1, [item = &object](Model& model) { model.exportObject(*item); },
        placeByBox);
}

void Q7RhinoExporterTf::addInstanceTask(const CRhinoInstanceObject& instance)
{
    const ON_3dmObjectAttributes& attributes = instance.Attributes();
    addTask(
        *tfNodeForLayer(instance.ObjectLayer()), describe("block instance", attributes.m_name, attributes.m_uuid),
        attributes.m_uuid, attributes.m_name, 1, [item = &instance](Model& model) { model.exportInstance(*item); },
        [item = &instance](Model& model, GroupNode& entry) {
            // The model stands where the instance places it, not where its box lies.
            entry.autoAlignToWorld = false;
            const InstanceTransform t =
                decomposeInstanceXform(model.instanceHandler->instanceXform(*item), model.unitScaleToCm());
            std::copy(std::begin(t.translation), std::end(t.translation), entry.translation);
            std::copy(std::begin(t.rotation), std::end(t.rotation), entry.rotation);
            std::copy(std::begin(t.scale3D), std::end(t.scale3D), entry.scale3D);
        });
}

void Q7RhinoExporterTf::addGroupTask(const CRhinoGroup& group)
{
    ON_SimpleArray<CRhinoObject*> members;
    group.Members(members);
    ON_SimpleArray<const CRhinoObject*> visible;
    appendVisibleObjects(members, visible);
    if (visible.Count() == 0)
        return;
    addTask(*tfNodeForLayer(visible[0]->ObjectLayer()), describe("group", group.Name(), group.Id()), group.Id(),
            group.Name(), visible.Count(), [item = &group](Model& model) { model.exportGroup(*item); }, placeByBox);
}

void Q7RhinoExporterTf::exportToQ7a(const ExportOptions& options)
{
    // Export mode, once on, ends however the export ends, last of all: the sync side waits for it.
    std::optional<SyncModeLock::ExportMode> exportMode;

    const fs::path target = stdpaths::fromWide(options.targetPath);
    workingDir = stdpaths::toWide(makeWorkingDir(target, std::time(nullptr)));
    // From here on the folder is ours, and goes however the export ends.
    ScopeGuard removeFolder([this] { removeWorkingDir(); });

    context = std::make_shared<Q7RhinoExportContext>(doc, options);
    Q7_LOG_INFO("ExportMode:{}, ObjectSelection:{}", context->options.exportMode, context->options.objects.size());

    // From here until the end no sync session is made or sent to.
    exportMode.emplace();

    root = std::make_shared<TfNode>();
    root->group = std::make_shared<GroupNode>(guidToString(ON_CreateId()), "Default Group", "");
    TfNode* rootNode = root.get();
    if (options.mergeObjects && options.groupLevel == 0) {
        root->modelDir = workingDir;
        root->merged = std::make_shared<Q7RhinoExporterMerged>(doc, root->modelDir);
        root->tail = root->taskflow.emplace([rootNode] { beginModel(*rootNode->merged); });
        root->end = root->taskflow.emplace([rootNode] {
            endModel(*rootNode->merged, rootNode->modelDir);
            rootNode->group->box = rootNode->merged->box;
            rootNode->group->setTranslationFromBox();
        });
    } else {
        root->tail = root->taskflow.emplace([] {});
        root->end = root->taskflow.emplace([] {});
    }
    root->tail.precede(root->end);

    progress = makeRhinoProgressCallback(doc);
    progress->start(0, options.objects.size(),
                    GetSystemDefaultLangID() == kChinesePrc ? L"正在导出物体" : L"Exporting objects...");
    ProgressCallback* meter = progress.get();
    ScopeGuard finishMeter([meter] { meter->finish(); });

    std::set<int> groups;
    ExportCollector collector{*doc, *this, groups};
    switch (context->options.exportMode) {
    case ExportMode::ByDoc: {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        collectDocumentObjects(it, collector);
        break;
    }
    case ExportMode::ByLayerSelection:
    case ExportMode::ByObjectSelection:
        for (const CRhinoObject* object : context->options.objects)
            collectSelectedObject(collector, *object);
        break;
    }
    for (int index : groups)
        if (const CRhinoGroup* group = doc->m_group_table[index])
            addGroupTask(*group);

    {
        tf::Executor executor(workerCount ? workerCount : std::max(1u, std::thread::hardware_concurrency()));
        tf::Future<void> run = executor.run(root->taskflow);
        while (run.wait_for(std::chrono::milliseconds(67)) != std::future_status::ready)
            progress->refresh();
        // The first failed task fails the export; its message names the item.
        run.get();
    }

#if Q7_RHINO_VERSION == 6
    // The Rhino 6 build asks the application for the view the user looks at.
    CRhinoView* activeView = RhinoApp().ActiveView();
#else
    CRhinoView* activeView = doc->ActiveView();
#endif
    captureViewSnapshot(activeView, stdpaths::toWide(stdpaths::fromWide(workingDir) / "icon.png"));
    if (!root->children.empty() || !root->models.empty())
        writeGroupInfo(*root, stdpaths::toWide(stdpaths::fromWide(workingDir) / "groupInfo.json"));
    meter->finish();
    finishMeter.disarm();
    compressTo(options.targetPath);
}
