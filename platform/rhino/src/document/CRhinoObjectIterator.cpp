/*
 * Walks a document's objects in their stored order and yields only those that pass the state,
 * category and optional selection filters. The state and category filters are set at construction,
 * and the selection filter is set through EnableSelectedFilter. First refreshes m_objects from the
 * document's object order under its shared lock and restarts at index 0, so call it before Next.
 */
#include "rhinoSdkObjectIterator.h"

#include "DocumentAccess.h"

CRhinoObjectIterator::CRhinoObjectIterator(CRhinoDoc& doc, unsigned int objectState, unsigned int objectCategory)
    : m_doc(doc), m_state(objectState), m_category(objectCategory)
{
}

void CRhinoObjectIterator::EnableSelectedFilter(bool selected, bool checkSubObjects)
{
    m_selectedFilter = true;
    m_selected = selected;
    m_checkSubObjects = checkSubObjects;
}

bool CRhinoObjectIterator::passes(const CRhinoObject& object) const
{
    if (object.IsDeleted())
        return false;
    // A hidden object counts as hidden even when it is also locked, so a hidden locked object
    // passes only if m_state includes hidden_objects.
    const unsigned int state = object.IsHidden() ? hidden_objects : object.IsLocked() ? locked_objects : normal_objects;
    if (!(m_state & state))
        return false;
    const unsigned int category = object.IsReference() ? reference_objects : active_objects;
    if (!(m_category & category))
        return false;
    // Any nonzero IsSelected result counts as selected and is then compared with m_selected.
    if (m_selectedFilter && (object.IsSelected(m_checkSubObjects) != 0) != m_selected)
        return false;
    return true;
}

CRhinoObject* CRhinoObjectIterator::First()
{
    {
        std::shared_lock lock(rhinohost::DocumentAccess::lock(m_doc));
        m_objects = rhinohost::DocumentAccess::objectOrder(m_doc);
    }
    m_next = 0;
    return Next();
}

CRhinoObject* CRhinoObjectIterator::Next()
{
    while (m_next < m_objects.size()) {
        CRhinoObject* object = m_objects[m_next++];
        if (passes(*object))
            return object;
    }
    return nullptr;
}
