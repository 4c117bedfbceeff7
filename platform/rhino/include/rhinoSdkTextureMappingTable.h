// A document's texture mappings, by index. Deleted mappings keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkTextureMapping.h"

class CRhinoDoc;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoTextureMappingTable {
public:
    explicit CRhinoTextureMappingTable(CRhinoDoc& doc);
    CRhinoTextureMappingTable(const CRhinoTextureMappingTable&) = delete;
    CRhinoTextureMappingTable& operator=(const CRhinoTextureMappingTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int TextureMappingCount() const { return m_mappings.count(); }
    // An index outside the table gives an empty mapping with index -1.
    const CRhinoTextureMapping& operator[](int index) const;
    // -1 when there is no such mapping.
    int FindTextureMapping(const ON_UUID& id, bool ignoreDeleted) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    rhinohost::TableSlots<CRhinoTextureMapping> m_mappings;
};
