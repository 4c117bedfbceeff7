/*
 * Reads texture mappings from the document's table slots, which are built with the document's
 * lock.
 */
#include "rhinoSdkTextureMappingTable.h"

#include "DocumentAccess.h"

CRhinoTextureMappingTable::CRhinoTextureMappingTable(CRhinoDoc& doc)
    : m_doc(doc), m_mappings(rhinohost::DocumentAccess::lock(doc))
{
}

const CRhinoTextureMapping& CRhinoTextureMappingTable::operator[](int index) const
{
    // When at gives no mapping for the index, callers get this shared default mapping instead of a
    // null reference.
    static const CRhinoTextureMapping noMapping;
    const CRhinoTextureMapping* mapping = m_mappings.at(index);
    return mapping ? *mapping : noMapping;
}

int CRhinoTextureMappingTable::FindTextureMapping(const ON_UUID& id, bool ignoreDeleted) const
{
    return m_mappings.findId(id, ignoreDeleted);
}
