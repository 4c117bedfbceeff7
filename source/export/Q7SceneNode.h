// One layer of the export's layer tree (or its root): where an exported object is grouped.
#pragma once

#include <string>

#include "opennurbs.h"

struct Q7SceneNode {
    // The layer's index in the layer table; -1 for the root.
    int layerIndex = -1;
    // The layerIndex of the node above; -2 for the root.
    int parentLayerIndex = -2;
    // The layer's name in UTF-8; empty for the root.
    std::string name;
    // The layer's id; a new id for the root.
    ON_UUID id = ON_nil_uuid;
    // 0 for the root; top-level layers have depth 1.
    int depth = 0;
    // name in UTF-16.
    std::wstring wideName;
};
