// Walks a document's objects in the order they were added. Block-definition members, lights and
// deleted objects are never returned. The objects are those of the document when First() is
// called.
#pragma once

#include <cstddef>
#include <vector>

#include "opennurbs.h"

class CRhinoDoc;
class CRhinoObject;

class CRhinoObjectIterator {
public:
    // Bits of objectState. An object is hidden when it is not visible, else locked when its
    // mode is locked, else normal.
    enum object_state : unsigned int {
        normal_objects = 1,
        locked_objects = 2,
        hidden_objects = 4,
        normal_or_locked_objects = 3,
        undeleted_objects = 7,
    };
    // Bits of objectCategory: active objects are the document's own, reference objects come from
    // linked or worksession files.
    enum object_category : unsigned int {
        active_objects = 1,
        reference_objects = 2,
        active_and_reference_objects = 3,
    };

    explicit CRhinoObjectIterator(CRhinoDoc& doc, unsigned int objectState = normal_or_locked_objects,
                                  unsigned int objectCategory = active_objects);

    // Only objects that are selected (selected = true) or not selected (false). checkSubObjects
    // counts an object with some of its parts selected as selected.
    void EnableSelectedFilter(bool selected = true, bool checkSubObjects = false);

    CRhinoObject* First();
    CRhinoObject* Next();

private:
    bool passes(const CRhinoObject& object) const;

    CRhinoDoc& m_doc;
    unsigned int m_state;
    unsigned int m_category;
    bool m_selectedFilter = false;
    bool m_selected = true;
    bool m_checkSubObjects = false;
    std::vector<CRhinoObject*> m_objects;
    size_t m_next = 0;
};
