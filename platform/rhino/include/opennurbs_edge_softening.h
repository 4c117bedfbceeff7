// The edge softening render-mesh modifier, attached to object attributes.
#pragma once

#include "opennurbs_mesh_modifier.h"

class ON_EdgeSofteningUserData : public ON_MeshModifierUserDataOf<ON_EdgeSofteningUserData> {
public:
    static ON_UUID Uuid() { return ON_UuidFromString("8cbe6160-5cbd-4b4d-8ca7-5b5b8b6a1e01"); }
};
