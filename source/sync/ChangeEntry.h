// One recorded change: an object or a block definition, named by id only, so that the entry
// outlives what it names (a deleted or purged object is looked up again when changes are sent).
#pragma once

#include <cstdint>

#include "opennurbs.h"

struct ChangeEntry {
    ON_UUID id = ON_nil_uuid;
    // The object's ON::object_type when its entry was made; 0 for block definitions.
    int32_t objectType = 0;
    // Objects: all bits once marked. Block definitions: what happened to them (ChangeSet's flags).
    uint32_t flags = 0;
};
