// One renderer node of continuous sync: up to 100 plain objects that share a key (their top group
// or their layer), rebuilt as a whole whenever one of them changes.
//
// Shared between the batch policy's maps and the tasks of a flush. The user-interface thread
// changes it only while no flush runs; during a flush the worker reads the names and object ids
// and resets pending.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "common/GuidBytesLess.h"
#include "opennurbs.h"

struct Bucket {
    std::string name;
    // name as UTF-16: the renderer node id.
    std::wstring nodeName;
    std::set<ON_UUID, GuidBytesLess> objectIds;
    // Changes since the node was last built; the node is built again while this is above 0.
    int64_t pending = 0;
};
