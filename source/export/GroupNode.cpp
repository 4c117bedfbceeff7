/*
 * Constructs group-index entries; the box form derives the entry's translation from the box.
 */
#include "GroupNode.h"

#include <utility>

GroupNode::GroupNode(std::string groupId, std::string groupTitle, std::string parentId)
    : id(std::move(groupId)), parent(std::move(parentId)), title(std::move(groupTitle))
{
}

GroupNode::GroupNode(std::string groupId, std::string groupTitle, std::string parentId, const ON_BoundingBox& groupBox)
    : id(std::move(groupId)), parent(std::move(parentId)), title(std::move(groupTitle)), box(groupBox)
{
    setTranslationFromBox();
}

void GroupNode::setTranslationFromBox()
{
    const ON_3dPoint centre = box.Center();
    // Example: a box from (0,2,0) to (4,6,2) has centre (2,4,1), giving translation (2, 2, 1).
    translation[0] = static_cast<float>(box.Min().y);
    translation[1] = static_cast<float>(centre.x);
    translation[2] = static_cast<float>(centre.z);
}
