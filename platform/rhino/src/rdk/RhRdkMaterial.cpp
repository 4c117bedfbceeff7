/*
 * Maps a material's child slots to texture types and copies them into an ON_Material.
 * AddSlotTextures walks the children and keeps those that are RDK textures in a slot with a known
 * texture type. It asks each to simulate itself and appends an ON_Texture built from the
 * simulation.
 */
#include "RhRdkMaterial.h"

#include "RhRdkSimulatedTexture.h"
#include "RhRdkTexture.h"

const CRhRdkContent* CRhRdkMaterial::GetTextureForUsage(ChildSlotUsage usage) const
{
    return GetChildForUsage(static_cast<unsigned int>(usage));
}

void CRhRdkMaterial::SetTextureForUsage(ChildSlotUsage usage, std::shared_ptr<CRhRdkContent> texture)
{
    SetChildForUsage(static_cast<unsigned int>(usage), std::move(texture));
}

// Usages without a case, including any unknown number, give no_texture_type, which AddSlotTextures
// skips.
ON_Texture::TYPE CRhRdkMaterial::TextureTypeFromUsage(ChildSlotUsage usage)
{
    using T = ON_Texture::TYPE;
    switch (usage) {
    case ChildSlotUsage::Diffuse: return T::bitmap_texture;
    case ChildSlotUsage::Transparency: return T::transparency_texture;
    case ChildSlotUsage::Bump: return T::bump_texture;
    case ChildSlotUsage::Environment: return T::emap_texture;
    case ChildSlotUsage::PbrMetallic: return T::pbr_metallic_texture;
    case ChildSlotUsage::PbrSpecular: return T::pbr_specular_texture;
    case ChildSlotUsage::PbrRoughness: return T::pbr_roughness_texture;
    case ChildSlotUsage::PbrEmission: return T::pbr_emission_texture;
    case ChildSlotUsage::PbrAmbientOcclusion: return T::pbr_ambient_occlusion_texture;
    case ChildSlotUsage::PbrAlpha: return T::pbr_alpha_texture;
    default: return T::no_texture_type;
    }
}

void CRhRdkMaterial::AddSlotTextures(ON_Material& material) const
{
    for (const auto& [usage, child] : Children()) {
        const auto* texture = dynamic_cast<const CRhRdkTexture*>(child.get());
        const ON_Texture::TYPE type = TextureTypeFromUsage(static_cast<ChildSlotUsage>(usage));
        if (!texture || type == ON_Texture::TYPE::no_texture_type)
            continue;
        CRhRdkSimulatedTexture simulation;
        // Textures whose simulation fails are left out of the material.
        if (!texture->SimulateTexture(simulation))
            continue;
        ON_Texture on;
        on.m_image_file_reference.SetFullPath(simulation.Filename());
        on.m_type = type;
        on.m_uvw = simulation.LocalMappingTransform();
        on.m_mapping_channel_id = simulation.MappingChannel();
        TextureChannelInfo info;
        // m_bOn is copied only when channel info was recorded for this usage. Otherwise the
        // ON_Texture default stays.
        if (CRhRdkContent::GetTextureChannelInfo(usage, info))
            on.m_bOn = info.m_bOn;
        // Appended textures can then be found by type and path with FindTexture.
        material.AddTexture(on);
    }
}
