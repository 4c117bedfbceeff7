/*
 * The instance definition table shares the document's lock with its definition storage and
 * forwards lookups by id or name to it, passing ignoreDeleted through unchanged.
 */
#include "rhinoSdkInstanceDefinitionTable.h"

#include "DocumentAccess.h"

CRhinoInstanceDefinitionTable::CRhinoInstanceDefinitionTable(CRhinoDoc& doc)
    : m_doc(doc), m_definitions(rhinohost::DocumentAccess::lock(doc))
{
}

int CRhinoInstanceDefinitionTable::FindInstanceDefinition(const ON_UUID& id, bool ignoreDeleted) const
{
    return m_definitions.findId(id, ignoreDeleted);
}

int CRhinoInstanceDefinitionTable::FindInstanceDefinition(const wchar_t* name, bool ignoreDeleted) const
{
    return m_definitions.findName(name, ignoreDeleted);
}
