// A group of a document's group table.
#pragma once

#include "opennurbs.h"
#include "opennurbs_group.h"

class CRhinoDoc;
class CRhinoObject;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoGroup : public ON_Group {
public:
    CRhinoGroup() = default;
    CRhinoGroup(const ON_Group& group) : ON_Group(group) {}

    // Appends the document's objects whose attributes list this group, deleted ones left out, in
    // document order (hidden members included); returns how many it appended.
    int Members(ON_SimpleArray<CRhinoObject*>& members) const;
    // Null for a group in no document.
    CRhinoDoc* Document() const { return m_doc; }

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc* m_doc = nullptr;
};
