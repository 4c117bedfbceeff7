// A texture mapping of a document's texture-mapping table.
#pragma once

#include "opennurbs.h"
#include "opennurbs_texture_mapping.h"

class CRhinoTextureMapping : public ON_TextureMapping {
public:
    CRhinoTextureMapping() = default;
    CRhinoTextureMapping(const ON_TextureMapping& mapping) : ON_TextureMapping(mapping) {}
};
