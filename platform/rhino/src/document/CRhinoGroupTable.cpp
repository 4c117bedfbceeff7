/*
 * The group table shares the document's lock with its group storage and passes lookups by id or
 * name to it unchanged, returning the index that storage reports.
 */
#include "rhinoSdkGroupTable.h"

#include "DocumentAccess.h"

CRhinoGroupTable::CRhinoGroupTable(CRhinoDoc& doc) : m_doc(doc), m_groups(rhinohost::DocumentAccess::lock(doc)) {}

int CRhinoGroupTable::FindGroup(const ON_UUID& id, bool ignoreDeletedGroups) const
{
    return m_groups.findId(id, ignoreDeletedGroups);
}

int CRhinoGroupTable::FindGroup(const wchar_t* name, bool ignoreDeletedGroups) const
{
    return m_groups.findName(name, ignoreDeletedGroups);
}
