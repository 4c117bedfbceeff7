#include "rhinoSdkTextureMappingTable.h"

#include "DocumentAccess.h"
#include "TextMatch.h"

CRhinoTextureMappingTable::CRhinoTextureMappingTable(CRhinoDoc& doc)
    : m_doc(doc), m_mappings(rhinohost::DocumentAccess::lock(doc))
{
}

const CRhinoTextureMapping& CRhinoTextureMappingTable::operator[](int index) const
{
    static const CRhinoTextureMapping noMapping;
    const CRhinoTextureMapping* mapping = m_mappings.at(index);
    return mapping ? *mapping : noMapping;
}

int CRhinoTextureMappingTable::FindTextureMapping(const ON_UUID& id, bool ignoreDeleted) const
{
    return rhinohost::findEntry(m_mappings, ignoreDeleted,
                                [&](const CRhinoTextureMapping& m) { return m.Id() == id; });
}
