/*
 * Builds a tree of layers below one layer: each call clears the node, records the layer and its
 * depth, and creates one child node per layer whose parent id is this layer's. Children are
 * ordered as the layer manager shows them, and recursion stops when maxDepth runs out.
 */
#include "rhinoSdkLayerNode.h"

#include <algorithm>

namespace {

// A negative sort index falls back to the table index.
int managerOrder(const CRhinoLayer& layer) { return layer.SortIndex() >= 0 ? layer.SortIndex() : layer.Index(); }

} // namespace

bool CRhinoLayerNode::Create(const CRhinoLayerTable& table, int layerIndex, int depth, int maxDepth,
                             bool ignoreDeletedLayers)
{
    m_children.clear();
    m_layerIndex = -1;
    m_depth = depth;
    if (layerIndex < 0 || layerIndex >= table.LayerCount())
        return false;
    m_layerIndex = layerIndex;
    // With no depth left, the node keeps its layer but gets no children.
    if (maxDepth <= 0)
        return true;
    const ON_UUID id = table[layerIndex].Id();
    std::vector<const CRhinoLayer*> children;
    for (int i = 0; i < table.LayerCount(); ++i) {
        const CRhinoLayer& layer = table[i];
        if (layer.ParentLayerId() == id && i != layerIndex && !(ignoreDeletedLayers && layer.IsDeleted()))
            children.push_back(&layer);
    }
    std::stable_sort(children.begin(), children.end(), [](const CRhinoLayer* a, const CRhinoLayer* b) {
        // Ties are broken by index: a layer at index 3 with no sort index and one at index 5 with
        // sort index 3 both order as 3, so index 3 comes first.
        return std::pair(managerOrder(*a), a->Index()) < std::pair(managerOrder(*b), b->Index());
    });
    for (const CRhinoLayer* child : children) {
        auto node = std::make_unique<CRhinoLayerNode>();
        node->Create(table, child->Index(), depth + 1, maxDepth - 1, ignoreDeletedLayers);
        m_children.push_back(std::move(node));
    }
    return true;
}
