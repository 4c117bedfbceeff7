// A block definition of a document: member objects, the block references that place it, and
// the definitions that contain references to it.
//
// "In use" and "uses a layer" look through nested definitions:
//   GetReferences(list, 0)   references that are objects of the document (not deleted);
//   GetReferences(list, 1+)  also references that are members of other (not deleted) definitions;
//   GetContainers            the not deleted definitions with a member that references this one;
//   InUse(0)                 it has references among the document's objects;
//   InUse(1)                 as 0, or a container is InUse(1): it is shown somewhere in the model;
//   InUse(2)                 it has any reference, also from definitions that are not in use;
//   UsesLayer(i)             a member, or a member of a definition it references, is on layer i.
// A hidden definition is one the block manager does not list; it still works.
#pragma once

#include "opennurbs.h"
#include "opennurbs_instance.h"

class CRhinoDoc;
class CRhinoInstanceObject;
class CRhinoObject;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoInstanceDefinition : public ON_InstanceDefinition {
public:
    CRhinoInstanceDefinition() = default;
    CRhinoInstanceDefinition(const ON_InstanceDefinition& definition) : ON_InstanceDefinition(definition) {}

    // Null for a definition in no document.
    CRhinoDoc* Document() const { return m_doc; }

    int ObjectCount() const { return InstanceGeometryIdList().Count(); }
    // Member i in the definition's order; null when the index is outside, or the member is gone.
    const CRhinoObject* Object(int index) const;
    int GetObjects(ON_SimpleArray<const CRhinoObject*>& objects) const;

    int GetReferences(ON_SimpleArray<const CRhinoInstanceObject*>& references, int depth) const;
    int GetContainers(ON_SimpleArray<const CRhinoInstanceDefinition*>& containers) const;
    int InUse(int level) const;
    bool UsesLayer(int layerIndex) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc* m_doc = nullptr;
};
