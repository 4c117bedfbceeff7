// Ids of the display modes every host has.
#pragma once

#include "opennurbs_uuid.h"

class ON_StandardDisplayModeId {
public:
    static const ON_UUID Wireframe;
    static const ON_UUID Shaded;
    static const ON_UUID Rendered;
};
