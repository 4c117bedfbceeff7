/*
 * Builds the export's layer tree from the document's layer table and decides how each object is
 * exported. The constructor walks each top-level layer and its children. It creates a node per
 * layer, or in layer-selection mode a node only for selected layers and everything below them, and
 * indexes each node by layer index and by id. sceneNodeAtDepth climbs those maps to find the node
 * above an object's layer at a given depth. The collectors route each object through
 * decideExportEntry, either into object or instance tasks on the driver or into the set of top
 * groups.
 */
#include "q7RhinoExportContext.h"

#include <filesystem>

#include <fmt/format.h>

#include "common/q7TextConversion.h"
#include "common/stdpaths.h"
#include "logging/q7LogFormatters.h"
#include "rhinoSdkLayerNode.h"
#include "sync/meshable.h"

Q7RhinoExportContext::Q7RhinoExportContext(CRhinoDoc* document, const ExportOptions& exportOptions)
    : doc(document), layerTable(&document->m_layer_table), options(exportOptions),
      root(std::make_shared<Q7SceneNode>())
{
    root->id = ON_CreateUuid();
    const bool selectedOnly = options.exportMode == ExportMode::ByLayerSelection;
    // Any other mode leaves the root without children, so every later sceneNodeAtDepth lookup
    // finds nothing.
    if (!selectedOnly && options.exportMode != ExportMode::ByDoc && options.exportMode != ExportMode::ByObjectSelection)
        return;
    for (int i = 0; i < layerTable->LayerCount(); ++i) {
        const CRhinoLayer& layer = (*layerTable)[i];
        // Only layers without a parent start a walk; deeper layers are reached through
        // forEachChild.
        if (layer.ParentLayer(false))
            continue;
        if (selectedOnly)
            buildSelectedSceneTree(layer, root);
        else
            buildSceneTree(layer, root);
    }
}

template <typename Visit>
void Q7RhinoExportContext::forEachChild(const CRhinoLayer& layer, Visit visit) const
{
    CRhinoLayerNode node;
    node.Create(*layerTable, layer.Index(), 0, 1, true);
    for (int i = 0; i < node.ChildNodeCount(); ++i)
        visit((*layerTable)[node.ChildNode(i)->LayerIndex()]);
}

std::shared_ptr<Q7SceneNode> Q7RhinoExportContext::addNode(const CRhinoLayer& layer, const Q7SceneNode& parent)
{
    auto node = std::make_shared<Q7SceneNode>();
    node->layerIndex = layer.Index();
    node->parentLayerIndex = parent.layerIndex;
    node->name = utf8FromWide(static_cast<const wchar_t*>(layer.Name()));
    node->id = layer.Id();
    node->depth = parent.depth + 1;
    // wideName is taken back from the UTF-8 name, so both hold the same text, including any
    // replaced characters.
    node->wideName = wideFromUtf8(node->name);
    // Registering the node in both maps lets sceneNodeAtDepth find it by layer id and climb by
    // parent index.
    nodesByLayerIndex[node->layerIndex] = node;
    nodesByLayerId[node->id] = node;
    return node;
}

void Q7RhinoExportContext::buildSceneTree(const CRhinoLayer& layer, const std::shared_ptr<Q7SceneNode>& parent)
{
    const std::shared_ptr<Q7SceneNode> node = addNode(layer, *parent);
    forEachChild(layer, [this, &node](const CRhinoLayer& child) { buildSceneTree(child, node); });
}

void Q7RhinoExportContext::buildSelectedSceneTree(const CRhinoLayer& layer, const std::shared_ptr<Q7SceneNode>& parent)
{
    std::shared_ptr<Q7SceneNode> next = parent;
    // Example: with layer 4 selected, its child 7 is added because node 4 is registered.
    // Unselected sibling 5, whose parent is the unregistered root, is skipped. A selected child of
    // 5 then hangs directly from the root at depth 1.
    if (options.selectedLayers.contains(layer.Index()) || nodesByLayerIndex.contains(parent->layerIndex))
        next = addNode(layer, *parent);
    forEachChild(layer, [this, &next](const CRhinoLayer& child) { buildSelectedSceneTree(child, next); });
}

std::shared_ptr<Q7SceneNode> Q7RhinoExportContext::sceneNodeAtDepth(const CRhinoLayer& layer, int d) const
{
    const auto found = nodesByLayerId.find(layer.Id());
    if (found == nodesByLayerId.end())
        return {};
    std::shared_ptr<Q7SceneNode> node = found->second;
    // Climbs while the node is deeper than d. Example: a node at depth 3 with d = 1 climbs twice
    // to its top-level layer. With d = 0 the root's -1 index is not in the map, so the result is
    // null.
    while (node && d < node->depth) {
        const auto parent = nodesByLayerIndex.find(node->parentLayerIndex);
        node = parent == nodesByLayerIndex.end() ? nullptr : parent->second;
    }
    return node;
}

ExportDecision decideExportEntry(const CRhinoDoc& doc, ExportMode mode, const CRhinoObject& object)
{
    // Unmeshable objects are skipped before any mode or group test.
    if (!isMeshable(object))
        return {};
    // The dialog counted objects with only some parts selected; they are exported the same way.
    if (mode == ExportMode::ByObjectSelection && object.IsSelected(true) == 0)
        return {};
    // An object in no group gives -1. Otherwise the object is collected through its outermost
    // group, not on its own.
    const int top = object.Attributes().TopGroup();
    if (top == -1)
        return {object.ObjectType() == ON::instance_reference ? ExportEntry::instance : ExportEntry::object, -1};
    const CRhinoGroup* group =
        top >= 0 && top < doc.m_group_table.GroupCount() ? doc.m_group_table[top] : nullptr;
    if (!group || group->IsDeleted() || group->IsHidden())
        return {};
    return {ExportEntry::group, top};
}

namespace {

void collectOne(ExportCollector& collector, const CRhinoObject& object)
{
    const ExportDecision decision =
        decideExportEntry(collector.doc, collector.driver.context->options.exportMode, object);
    switch (decision.entry) {
    case ExportEntry::skip: break;
    case ExportEntry::object: collector.driver.addObjectTask(object); break;
    case ExportEntry::instance: {
        // An instance-reference entry whose object does not cast to CRhinoInstanceObject adds no
        // task.
        if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(&object))
            collector.driver.addInstanceTask(*instance);
        break;
    }
    case ExportEntry::group: collector.groups.insert(decision.groupIndex); break;
    }
}

} // namespace

void collectDocumentObjects(CRhinoObjectIterator& objects, ExportCollector& collector)
{
    for (const CRhinoObject* object = objects.First(); object; object = objects.Next())
        collectOne(collector, *object);
}

void collectSelectedObject(ExportCollector& collector, const CRhinoObject& object) { collectOne(collector, object); }

std::wstring modelDirFor(const Q7RhinoExporterTf& driver, const ON_UUID& id)
{
    // Each model's folder is the working directory joined with the id as fmt formats it.
    return stdpaths::toWide(stdpaths::fromWide(driver.workingDir) / fmt::format("{}", id));
}
