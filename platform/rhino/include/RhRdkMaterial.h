// A render material: a render content with texture slots, convertible into the material-table
// form ON_Material. Kinds: CRhRdkBasicMaterial, CRhRdkPhysicallyBasedMaterial and
// CRhRdkPlainMaterial (any other material, known only through ToOnMaterial).
#pragma once

#include "RhRdkContent.h"
#include "opennurbs_material.h"

class CRhinoObject;

class CRhRdkMaterial : public CRhRdkContent {
public:
    // Texture slots; one bit each.
    enum class ChildSlotUsage : unsigned int {
        None = 0,
        Diffuse = 0x1,
        Transparency = 0x2,
        Bump = 0x4,
        Environment = 0x8,
        Other = 0x10,
        PbrSubsurface = 0x20,
        PbrSubsurfaceScattering = 0x40,
        PbrSubsurfaceScatteringRadius = 0x80,
        PbrMetallic = 0x100,
        PbrSpecular = 0x200,
        PbrSpecularTint = 0x400,
        PbrRoughness = 0x800,
        PbrAnisotropic = 0x1000,
        PbrAnisotropicRotation = 0x2000,
        PbrSheen = 0x4000,
        PbrSheenTint = 0x8000,
        PbrClearcoat = 0x10000,
        PbrClearcoatRoughness = 0x20000,
        PbrOpacityIor = 0x40000,
        PbrOpacityRoughness = 0x80000,
        PbrEmission = 0x100000,
        PbrAmbientOcclusion = 0x200000,
        PbrSmudge = 0x400000,
        PbrDisplacement = 0x800000,
        PbrClearcoatBump = 0x1000000,
        PbrAlpha = 0x2000000,
    };

    Kind ContentKind() const override { return Kind::Material; }

    // The content in the slot of that usage (a texture, or another kind of content); null when
    // the slot is empty.
    const CRhRdkContent* GetTextureForUsage(ChildSlotUsage usage) const;
    void SetTextureForUsage(ChildSlotUsage usage, std::shared_ptr<CRhRdkContent> texture);
    bool GetTextureChannelInfo(ChildSlotUsage usage, TextureChannelInfo& info) const
    {
        return CRhRdkContent::GetTextureChannelInfo(static_cast<unsigned int>(usage), info);
    }
    using CRhRdkContent::GetTextureChannelInfo;

    // The material-table form: colours and settings of the kind, and one ON_Texture per texture
    // slot that holds a texture (type from TextureTypeFromUsage, on/off from the slot's channel).
    virtual void ToOnMaterial(ON_Material& material, int textureGeneration = 1, int size = -1,
                              const CRhinoObject* object = nullptr) const = 0;

    // Whether the material looks like a gem, glass or metal (rules in docs/rdk.md).
    virtual bool SmellsLikeGem() const { return false; }
    virtual bool SmellsLikeGlass() const { return false; }
    virtual bool SmellsLikeMetal() const { return false; }

    // The ON_Texture type that stands for a texture slot; no_texture_type for slots without one.
    static ON_Texture::TYPE TextureTypeFromUsage(ChildSlotUsage usage);

protected:
    // Appends the textures of the texture slots to material.
    void AddSlotTextures(ON_Material& material) const;
};

constexpr unsigned int operator|(CRhRdkMaterial::ChildSlotUsage a, CRhRdkMaterial::ChildSlotUsage b)
{
    return static_cast<unsigned int>(a) | static_cast<unsigned int>(b);
}
