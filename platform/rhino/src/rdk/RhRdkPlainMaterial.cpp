/*
 * Converts a plain render material to an ON_Material and classifies it by transparency, refraction
 * index and reflectivity. All three tests split on the same transparency cutoff, so gem and glass
 * exclude each other and both exclude metal.
 */
#include "RhRdkPlainMaterial.h"

constexpr double kSeeThrough = 0.5;
constexpr double kGemIor = 1.7;
constexpr double metalReflectivity = 0.5;

void CRhRdkPlainMaterial::ToOnMaterial(ON_Material& material, int, int, const CRhinoObject*) const
{
    // Starts from a copy of the stored material, so anything already in the output is replaced. An
    // empty name falls back to the instance name.
    material = m_material;
    if (material.Name().IsEmpty())
        material.SetName(InstanceName());
    material.SetRdkMaterialInstanceId(InstanceId());
    AddSlotTextures(material);
}

bool CRhRdkPlainMaterial::SmellsLikeGem() const
{
    return m_material.Transparency() >= kSeeThrough && m_material.m_fresnel_index_of_refraction >= kGemIor;
}
bool CRhRdkPlainMaterial::SmellsLikeGlass() const
{
    return m_material.Transparency() >= kSeeThrough && m_material.m_fresnel_index_of_refraction < kGemIor;
}
bool CRhRdkPlainMaterial::SmellsLikeMetal() const
{
    return m_material.Transparency() < kSeeThrough && m_material.Reflectivity() >= metalReflectivity;
}
