// What one export knows before its task graph exists: a copy of the dialog's options and the tree
// of layers that decides under which group an exported object goes. Built and read on the UI
// thread before the graph runs; read-only after construction.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "common/GuidBytesLess.h"
#include "export/ExportOptions.h"
#include "export/Q7SceneNode.h"
#include "export/q7RhinoExporterTf.h"
#include "rhinoSdk.h"

class Q7RhinoExportContext {
public:
    Q7RhinoExportContext(CRhinoDoc* document, const ExportOptions& exportOptions);

    // The scene node of the layer walked up to depth d: the layer's own node when it lies no
    // deeper, else its ancestor at depth d. Empty when the layer is not in the tree or d is 0.
    std::shared_ptr<Q7SceneNode> sceneNodeAtDepth(const CRhinoLayer& layer, int d) const;

    CRhinoDoc* doc;
    CRhinoLayerTable* layerTable;
    ExportOptions options;
    std::shared_ptr<Q7SceneNode> root;
    std::map<int, std::shared_ptr<Q7SceneNode>> nodesByLayerIndex;
    std::map<GUID, std::shared_ptr<Q7SceneNode>, GuidBytesLess> nodesByLayerId;

private:
    // Every layer of the document under its parent, whatever its visibility.
    void buildSceneTree(const CRhinoLayer& layer, const std::shared_ptr<Q7SceneNode>& parent);
    // The selected layers and everything below them; a selected layer with no selected ancestor
    // lies directly under the root.
    void buildSelectedSceneTree(const CRhinoLayer& layer, const std::shared_ptr<Q7SceneNode>& parent);
    std::shared_ptr<Q7SceneNode> addNode(const CRhinoLayer& layer, const Q7SceneNode& parent);
    template <typename Visit>
    void forEachChild(const CRhinoLayer& layer, Visit visit) const;
};

// How one object enters the export, decided the same way for every mode.
enum class ExportEntry {
    skip,     // not exported by itself
    object,   // an object task
    instance, // a block-instance task
    group,    // through its top Rhino group (groupIndex)
};
struct ExportDecision {
    ExportEntry entry = ExportEntry::skip;
    int groupIndex = -1;
};
// Not meshable, or (mode ByObjectSelection) no longer selected, even in part: skipped. An object in
// a Rhino group goes with its top group, unless that group is hidden or deleted, which drops it.
// Makes no visibility test.
ExportDecision decideExportEntry(const CRhinoDoc& doc, ExportMode mode, const CRhinoObject& object);

// What the collection walks share: the document, the driver whose graph receives the tasks, and
// the top groups met so far, each exported once after the walk.
struct ExportCollector {
    CRhinoDoc& doc;
    Q7RhinoExporterTf& driver;
    std::set<int>& groups;
};
// Mode ByDoc: every object the iterator gives goes through the decision.
void collectDocumentObjects(CRhinoObjectIterator& objects, ExportCollector& collector);
// Modes ByLayerSelection and ByObjectSelection: one object of the dialog's choice.
void collectSelectedObject(ExportCollector& collector, const CRhinoObject& object);

// Appends the visible members of the range to the array, in range order.
template <typename Range>
ON_SimpleArray<const CRhinoObject*>& appendVisibleObjects(const Range& range, ON_SimpleArray<const CRhinoObject*>& out);

// The model folder of an id: the working folder joined with the id's upper-case text.
std::wstring modelDirFor(const Q7RhinoExporterTf& driver, const ON_UUID& id);

#include "export/objectVisibility.h"

template <typename Range>
ON_SimpleArray<const CRhinoObject*>& appendVisibleObjects(const Range& range, ON_SimpleArray<const CRhinoObject*>& out)
{
    for (const CRhinoObject* object : range)
        if (object && isVisibleMember(*object))
            out.Append(object);
    return out;
}
