/*
 * The material table shares the document's lock with its material storage and forwards lookups by
 * id or name to it.
 */
#include "rhinoSdkMaterialTable.h"

#include "DocumentAccess.h"

CRhinoMaterialTable::CRhinoMaterialTable(CRhinoDoc& doc)
    : m_doc(doc), m_materials(rhinohost::DocumentAccess::lock(doc))
{
}

const CRhinoMaterial& CRhinoMaterialTable::operator[](int materialIndex) const
{
    // The fallback material is built once, named Default, and returned for any index with no
    // stored material. Material colours read through it come from a default ON_Material.
    static const CRhinoMaterial defaultMaterial = [] {
        CRhinoMaterial material;
        material.SetName(L"Default");
        return material;
    }();
    const CRhinoMaterial* material = m_materials.at(materialIndex);
    return material ? *material : defaultMaterial;
}

int CRhinoMaterialTable::FindMaterial(const ON_UUID& id, bool ignoreDeleted) const
{
    return m_materials.findId(id, ignoreDeleted);
}

int CRhinoMaterialTable::FindMaterial(const wchar_t* name, bool ignoreDeleted) const
{
    return m_materials.findName(name, ignoreDeleted);
}
