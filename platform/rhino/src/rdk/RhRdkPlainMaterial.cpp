#include "RhRdkPlainMaterial.h"

constexpr double seeThrough = 0.5;
constexpr double gemIor = 1.7;
constexpr double metalReflectivity = 0.5;

void CRhRdkPlainMaterial::ToOnMaterial(ON_Material& material, int, int, const CRhinoObject*) const
{
    material = m_material;
    if (material.Name().IsEmpty())
        material.SetName(InstanceName());
    material.SetRdkMaterialInstanceId(InstanceId());
    AddSlotTextures(material);
}

bool CRhRdkPlainMaterial::SmellsLikeGem() const
{
    return m_material.Transparency() >= seeThrough && m_material.m_fresnel_index_of_refraction >= gemIor;
}
bool CRhRdkPlainMaterial::SmellsLikeGlass() const
{
    return m_material.Transparency() >= seeThrough && m_material.m_fresnel_index_of_refraction < gemIor;
}
bool CRhRdkPlainMaterial::SmellsLikeMetal() const
{
    return m_material.Transparency() < seeThrough && m_material.Reflectivity() >= metalReflectivity;
}
