// A layer with its sub-layers, as the layer manager shows them.
#pragma once

#include <memory>
#include <vector>

#include "rhinoSdkLayerTable.h"

class CRhinoLayerNode {
public:
    CRhinoLayerNode() = default;

    // Builds the node of a layer. depth is the depth this node gets (0 for the layer itself);
    // maxDepth the number of levels of sub-layers listed below it (1: the direct children only);
    // ignoreDeletedLayers leaves deleted sub-layers out. Children come in the layer manager's
    // order: by sort index (SortIndex(); -1 counts as the layer's table index), then by index.
    // False, and an empty node, when the index is not a layer of the table.
    bool Create(const CRhinoLayerTable& table, int layerIndex, int depth, int maxDepth, bool ignoreDeletedLayers);

    int LayerIndex() const { return m_layerIndex; }
    int Depth() const { return m_depth; }
    int ChildNodeCount() const { return static_cast<int>(m_children.size()); }
    // Null for an index outside the children.
    const CRhinoLayerNode* ChildNode(int i) const
    {
        return i >= 0 && i < ChildNodeCount() ? m_children[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    int m_layerIndex = -1;
    int m_depth = 0;
    std::vector<std::unique_ptr<CRhinoLayerNode>> m_children;
};
