// A template node: a definition's meshes placed at one representative reference's transform,
// from which every reference in `nodes` is duplicated with its transform relative to it.
// Owned by its definition's bucket; user-interface thread, or the executor's worker during the
// block task of that bucket.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "BlockRefNode.h"
#include "common/GuidBytesLess.h"
#include "MaterialIdentifier.h"
#include "opennurbs.h"

struct BlockRefBucket {
    std::string name;
    // The renderer node id: name as UTF-16.
    std::wstring wideName;
    // For meshes that resolved no material of their own.
    MaterialIdentifier material;
    // The representative's transform and its inverse.
    ON_Xform xform = ON_Xform::IdentityTransformation;
    ON_Xform inverse = ON_Xform::IdentityTransformation;
    std::map<ON_UUID, std::shared_ptr<BlockRefNode>, GuidBytesLess> nodes;
    BlockRefNode::Shape shape;
    // The template node must be (re)built.
    bool dirty = true;
    // The template node was built at least once.
    bool built = false;
};
