/*
 * Lists a group's members by scanning a snapshot of the document's object order, taken under a
 * shared lock. Objects not deleted whose attributes put them in this group are appended in
 * document order and counted. Without a document, nothing is appended and 0 is returned.
 */
#include "rhinoSdkGroup.h"

#include "DocumentAccess.h"

int CRhinoGroup::Members(ON_SimpleArray<CRhinoObject*>& members) const
{
    if (!m_doc)
        return 0;
    std::vector<CRhinoObject*> objects;
    {
        std::shared_lock lock(rhinohost::DocumentAccess::lock(*m_doc));
        objects = rhinohost::DocumentAccess::objectOrder(*m_doc);
    }
    int count = 0;
    for (CRhinoObject* object : objects) {
        if (!object->IsDeleted() && object->Attributes().IsInGroup(Index())) {
            members.Append(object);
            ++count;
        }
    }
    return count;
}
