/*
 * Converts a physically based RDK material into an ON_Material, attaching a physically based
 * material built from its settings. It classifies the material as gem, glass or metal using the
 * same threshold values as the basic material.
 */
#include "RhRdkPhysicallyBasedMaterial.h"

#include <memory>

constexpr double seeThrough = 0.5;
constexpr double gemIor = 1.7;
constexpr double metal = 0.5;

void CRhRdkPhysicallyBasedMaterial::ToOnMaterial(ON_Material& material, int, int, const CRhinoObject*) const
{
    material = ON_Material();
    material.SetName(InstanceName());
    material.SetRdkMaterialInstanceId(InstanceId());
    material.SetDiffuse(m_settings.BaseColor().ToColor());
    material.SetEmission(m_settings.Emission().ToColor());
    // Opacity becomes transparency, so opacity 0.3 gives 0.7. The base color also serves as the
    // transparent and reflection color.
    material.SetTransparency(1.0 - m_settings.Opacity());
    material.SetTransparentColor(m_settings.BaseColor().ToColor());
    material.SetReflectivity(m_settings.Metallic());
    material.SetReflectionColor(m_settings.BaseColor().ToColor());
    material.m_reflection_glossiness = m_settings.Roughness();
    material.m_fresnel_index_of_refraction = m_settings.OpacityIOR();
    material.SetPhysicallyBased(std::make_shared<ON_PhysicallyBasedMaterial>(m_settings));
    AddSlotTextures(material);
}

bool CRhRdkPhysicallyBasedMaterial::SmellsLikeGem() const
{
    return 1.0 - m_settings.Opacity() >= seeThrough && m_settings.OpacityIOR() >= gemIor;
}
bool CRhRdkPhysicallyBasedMaterial::SmellsLikeGlass() const
{
    return 1.0 - m_settings.Opacity() >= seeThrough && m_settings.OpacityIOR() < gemIor;
}
bool CRhRdkPhysicallyBasedMaterial::SmellsLikeMetal() const
{
    return 1.0 - m_settings.Opacity() < seeThrough && m_settings.Metallic() >= metal;
}
