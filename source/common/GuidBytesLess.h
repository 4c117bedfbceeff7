// Orders GUIDs by their 16 bytes as they lie in memory (unsigned, memcmp order): the order in
// which the sync walks its changes and the export its nodes. Any thread.
#pragma once

#include <cstring>

#include "opennurbs.h"

struct GuidBytesLess {
    bool operator()(const ON_UUID& a, const ON_UUID& b) const { return std::memcmp(&a, &b, sizeof(ON_UUID)) < 0; }
};
