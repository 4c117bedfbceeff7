// Everything the block policy knows of one block definition: every reference of it, the
// templates they are duplicated from and the references sent as standalone nodes.
// Owned by the block policy; user-interface thread, or the executor's worker during the block
// task of this bucket (the user-interface thread does not touch it while the task runs).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "BlockRefBucket.h"
#include "BlockRefNode.h"
#include "common/GuidBytesLess.h"
#include "opennurbs.h"

struct BlockDefBucket {
    using Nodes = std::map<ON_UUID, std::shared_ptr<BlockRefNode>, GuidBytesLess>;

    ON_UUID id = ON_nil_uuid;
    // GUID text of id.
    std::string name;
    // Every mesh of the definition carries its own material; set at each regrouping.
    bool ownMaterials = false;
    void* session = nullptr;
    // The references were grouped into templates and standalone nodes since the bucket was made
    // or its definition changed.
    bool grouped = false;
    Nodes references;
    // Keys view the template's own name.
    std::map<std::string_view, std::shared_ptr<BlockRefBucket>> templates;
    std::map<ON_UUID, std::shared_ptr<BlockRefBucket>, GuidBytesLess> templateOf;
    Nodes standalone;
};
