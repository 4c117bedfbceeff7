#include "rhinoSdkInstanceDefinitionTable.h"

#include "DocumentAccess.h"
#include "TextMatch.h"

CRhinoInstanceDefinitionTable::CRhinoInstanceDefinitionTable(CRhinoDoc& doc)
    : m_doc(doc), m_definitions(rhinohost::DocumentAccess::lock(doc))
{
}

int CRhinoInstanceDefinitionTable::FindInstanceDefinition(const ON_UUID& id, bool ignoreDeleted) const
{
    return rhinohost::findEntry(m_definitions, ignoreDeleted,
                                [&](const CRhinoInstanceDefinition& d) { return d.Id() == id; });
}

int CRhinoInstanceDefinitionTable::FindInstanceDefinition(const wchar_t* name, bool ignoreDeleted) const
{
    return rhinohost::findEntry(m_definitions, ignoreDeleted, [&](const CRhinoInstanceDefinition& d) {
        return rhinohost::sameName(d.Name().str(), name);
    });
}
