#include "rhinoSdkGroupTable.h"

#include "DocumentAccess.h"
#include "TextMatch.h"

CRhinoGroupTable::CRhinoGroupTable(CRhinoDoc& doc) : m_doc(doc), m_groups(rhinohost::DocumentAccess::lock(doc)) {}

int CRhinoGroupTable::FindGroup(const ON_UUID& id, bool ignoreDeletedGroups) const
{
    return rhinohost::findEntry(m_groups, ignoreDeletedGroups, [&](const CRhinoGroup& g) { return g.Id() == id; });
}

int CRhinoGroupTable::FindGroup(const wchar_t* name, bool ignoreDeletedGroups) const
{
    return rhinohost::findEntry(m_groups, ignoreDeletedGroups,
                                [&](const CRhinoGroup& g) { return rhinohost::sameName(g.Name().str(), name); });
}
