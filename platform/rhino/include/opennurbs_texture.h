// A texture of a material-table material: an image file, what it drives and how its image is
// placed on the surface's texture coordinates.
#pragma once

#include "opennurbs_file_reference.h"
#include "opennurbs_object.h"
#include "opennurbs_xform.h"

class ON_Texture : public ON_Object {
public:
    // What the texture drives. The values are this host's own (the JSON scene stores names).
    enum class TYPE : unsigned int {
        no_texture_type = 0,
        bitmap_texture = 1,  // diffuse colour
        bump_texture = 2,    // bump or normal map
        transparency_texture = 3,
        emap_texture = 4,
        pbr_metallic_texture = 5,
        pbr_specular_texture = 6,
        pbr_roughness_texture = 7,
        pbr_emission_texture = 8,
        pbr_ambient_occlusion_texture = 9,
        pbr_alpha_texture = 10,
        diffuse_texture = bitmap_texture,
    };

    ON_FileReference m_image_file_reference;
    TYPE m_type = TYPE::bitmap_texture;
    bool m_bOn = true;
    // Mapping channel the texture coordinates come from.
    int m_mapping_channel_id = 1;
    // Applied to the texture coordinates (u, v, w) before the image is looked up.
    ON_Xform m_uvw = ON_Xform::IdentityTransformation;
};
