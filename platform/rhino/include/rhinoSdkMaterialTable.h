// A document's materials, by index. Deleted materials keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkMaterial.h"

class CRhinoDoc;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoMaterialTable {
public:
    explicit CRhinoMaterialTable(CRhinoDoc& doc);
    CRhinoMaterialTable(const CRhinoMaterialTable&) = delete;
    CRhinoMaterialTable& operator=(const CRhinoMaterialTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int MaterialCount() const { return m_materials.count(); }
    // An index outside the table (such as -1) gives the default material, whose index is -1.
    const CRhinoMaterial& operator[](int materialIndex) const;
    // -1 when there is no such material.
    int FindMaterial(const ON_UUID& id, bool ignoreDeleted) const;
    int FindMaterial(const wchar_t* name, bool ignoreDeleted) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    rhinohost::TableSlots<CRhinoMaterial> m_materials;
};
