// The block instances an object is reached through, outermost first.
#pragma once

#include "opennurbs.h"

class CRhinoInstanceObject;

class CRhRdkObjectAncestry {
public:
    CRhRdkObjectAncestry() = default;
    explicit CRhRdkObjectAncestry(const ON_SimpleArray<const CRhinoInstanceObject*>& instances)
        : m_instances(instances)
    {
    }

    int Count() const { return m_instances.Count(); }
    const CRhinoInstanceObject* Instance(int i) const { return m_instances[i]; }

private:
    ON_SimpleArray<const CRhinoInstanceObject*> m_instances;
};
