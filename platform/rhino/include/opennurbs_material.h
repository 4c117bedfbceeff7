// A material-table record: colours and the scalar settings of Rhino's plain material.
#pragma once

#include <memory>

#include "opennurbs_array.h"
#include "opennurbs_color.h"
#include "opennurbs_model_component.h"
#include "opennurbs_physically_based_material.h"
#include "opennurbs_texture.h"

class ON_Material : public ON_ModelComponent {
public:
    ON_Color Diffuse() const { return m_diffuse; }
    void SetDiffuse(const ON_Color& color) { m_diffuse = color; }
    ON_Color Emission() const { return m_emission; }
    void SetEmission(const ON_Color& color) { m_emission = color; }

    // 0 opaque .. 1 fully transparent.
    double Transparency() const { return m_transparency; }
    void SetTransparency(double value) { m_transparency = value; }
    // 0 .. 1.
    double Reflectivity() const { return m_reflectivity; }
    void SetReflectivity(double value) { m_reflectivity = value; }

    // Colour seen through the material, and colour of its reflections.
    ON_Color TransparentColor() const { return m_transparent; }
    void SetTransparentColor(const ON_Color& color) { m_transparent = color; }
    ON_Color ReflectionColor() const { return m_reflection; }
    void SetReflectionColor(const ON_Color& color) { m_reflection = color; }

    // Textures in the order they were added.
    ON_ClassArray<ON_Texture> m_textures;
    // Index of the first texture from i0 + 1 on whose type matches (and whose image file name
    // matches, when fileName is given); -1 when there is none.
    int FindTexture(const wchar_t* fileName, ON_Texture::TYPE type, int i0 = -1) const;
    int AddTexture(const ON_Texture& texture);

    // Whether the diffuse texture's alpha channel makes the object transparent.
    bool UseDiffuseTextureAlphaForObjectTransparencyTexture() const { return m_diffuseAlphaTransparency; }
    void SetUseDiffuseTextureAlphaForObjectTransparencyTexture(bool use) { m_diffuseAlphaTransparency = use; }

    // The physically based settings; null for a material that is not physically based.
    std::shared_ptr<ON_PhysicallyBasedMaterial> PhysicallyBased() const { return m_pbr; }
    void SetPhysicallyBased(std::shared_ptr<ON_PhysicallyBasedMaterial> pbr) { m_pbr = std::move(pbr); }

    // Instance id of the render material this material-table entry stands for; nil when none.
    ON_UUID RdkMaterialInstanceId() const { return m_rdkMaterialInstanceId; }
    void SetRdkMaterialInstanceId(const ON_UUID& id) { m_rdkMaterialInstanceId = id; }

    // Legacy settings of the plain material. Glossiness blurs reflections: 0 mirror-sharp,
    // 1 fully rough; it serves as the material's roughness. The Fresnel index of refraction is
    // the material's index of refraction.
    double m_reflection_glossiness = 0.0;
    double m_fresnel_index_of_refraction = 1.56;

private:
    ON_Color m_transparent = ON_Color(255, 255, 255);
    ON_Color m_reflection = ON_Color(255, 255, 255);
    bool m_diffuseAlphaTransparency = false;
    ON_UUID m_rdkMaterialInstanceId = ON_nil_uuid;
    std::shared_ptr<ON_PhysicallyBasedMaterial> m_pbr;
    ON_Color m_diffuse = ON_Color(128, 128, 128);
    ON_Color m_emission = ON_Color(0, 0, 0);
    double m_transparency = 0.0;
    double m_reflectivity = 0.0;
};
