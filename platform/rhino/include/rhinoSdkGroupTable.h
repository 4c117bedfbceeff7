// A document's groups, by index. Deleted groups keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkGroup.h"

class CRhinoGroupTable {
public:
    explicit CRhinoGroupTable(CRhinoDoc& doc);
    CRhinoGroupTable(const CRhinoGroupTable&) = delete;
    CRhinoGroupTable& operator=(const CRhinoGroupTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int GroupCount() const { return m_groups.count(); }
    // Null for an index outside the table.
    const CRhinoGroup* operator[](int groupIndex) const { return m_groups.at(groupIndex); }
    // -1 when there is no such group.
    int FindGroup(const ON_UUID& id, bool ignoreDeletedGroups) const;
    int FindGroup(const wchar_t* name, bool ignoreDeletedGroups) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    rhinohost::TableSlots<CRhinoGroup> m_groups;
};
