// A document's block definitions, by index. Deleted definitions keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkInstanceDefinition.h"

class CRhinoInstanceDefinitionTable {
public:
    explicit CRhinoInstanceDefinitionTable(CRhinoDoc& doc);
    CRhinoInstanceDefinitionTable(const CRhinoInstanceDefinitionTable&) = delete;
    CRhinoInstanceDefinitionTable& operator=(const CRhinoInstanceDefinitionTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int InstanceDefinitionCount() const { return m_definitions.count(); }
    // Null for an index outside the table.
    const CRhinoInstanceDefinition* operator[](int index) const { return m_definitions.at(index); }
    // -1 when there is no such definition.
    int FindInstanceDefinition(const ON_UUID& id, bool ignoreDeleted) const;
    int FindInstanceDefinition(const wchar_t* name, bool ignoreDeleted) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    rhinohost::TableSlots<CRhinoInstanceDefinition> m_definitions;
};
