// ON_Mesh::SetTextureCoordinatesEx: texture coordinates from a texture mapping.
#include "opennurbs_mesh.h"

#include "opennurbs_texture_mapping.h"

bool ON_Mesh::SetTextureCoordinatesEx(const ON_TextureMapping& mapping, const ON_Xform* meshXform, bool lazy,
                                      bool seamCheck)
{
    return false;
}
