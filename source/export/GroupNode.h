// One entry of the package's group index: a group of models, or one model with its placement.
// Filled by one export task and then handed, under its node's lock, to the index writer.
#pragma once

#include <string>

#include "opennurbs.h"

struct GroupNode {
    GroupNode(std::string id, std::string title, std::string parent);
    // Also takes its translation from the box.
    GroupNode(std::string id, std::string title, std::string parent, const ON_BoundingBox& box);

    // The box's minimum y, centre x and centre z, in model units: the placement the renderer
    // expects for models and groups that keep their world coordinates.
    void setTranslationFromBox();

    std::string id;     // UTF-8 GUID text
    std::string parent; // id of the enclosing group, "" for the root
    std::string title;  // UTF-8 display name
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {-1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z
    float scale3D[3] = {1.0f, 1.0f, 1.0f};
    ON_BoundingBox box;
    bool autoAlignToWorld = true;
};
