/*
 * Converts a basic RDK material into an ON_Material and classifies it as gem, glass or metal from
 * its transparency, index of refraction and reflectivity.
 */
#include "RhRdkBasicMaterial.h"

// Mostly see-through materials are gems or glass, told apart by how strongly they refract;
// strongly reflecting opaque ones are metal.
constexpr double seeThrough = 0.5;
constexpr double gemIor = 1.7;
constexpr double metalReflectivity = 0.5;

void CRhRdkBasicMaterial::ToOnMaterial(ON_Material& material, int, int, const CRhinoObject*) const
{
    // Resetting first drops whatever the target held before, so only this material's values and
    // slot textures remain.
    material = ON_Material();
    material.SetName(InstanceName());
    material.SetRdkMaterialInstanceId(InstanceId());
    material.SetDiffuse(m_diffuse);
    material.SetEmission(m_emission);
    material.SetTransparency(m_transparency);
    material.SetTransparentColor(m_transparencyColor);
    material.SetReflectivity(m_reflectivity);
    material.SetReflectionColor(m_reflectivityColor);
    material.m_reflection_glossiness = m_glossiness;
    material.m_fresnel_index_of_refraction = m_ior;
    AddSlotTextures(material);
}

// Gem and glass exclude each other. With transparency 0.8, an IOR of 1.5 is glass and 2.4 is gem.
bool CRhRdkBasicMaterial::SmellsLikeGem() const { return m_transparency >= seeThrough && m_ior >= gemIor; }
bool CRhRdkBasicMaterial::SmellsLikeGlass() const { return m_transparency >= seeThrough && m_ior < gemIor; }
bool CRhRdkBasicMaterial::SmellsLikeMetal() const
{
    return m_transparency < seeThrough && m_reflectivity >= metalReflectivity;
}
