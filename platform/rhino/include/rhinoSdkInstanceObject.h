// A block reference: a block definition placed by a transform.
#pragma once

#include "rhinoSdkObject.h"

class CRhinoInstanceDefinition;

class CRhinoInstanceObject : public CRhinoObject {
public:
    CRhinoInstanceObject(const ON_UUID& definitionId, const ON_Xform& xform)
        : m_definitionId(definitionId), m_xform(xform)
    {
    }

    // Null when the object is not a block reference.
    static const CRhinoInstanceObject* Cast(const CRhinoObject* object)
    {
        return dynamic_cast<const CRhinoInstanceObject*>(object);
    }
    static CRhinoInstanceObject* Cast(CRhinoObject* object) { return dynamic_cast<CRhinoInstanceObject*>(object); }

    ON::object_type ObjectType() const override { return ON::instance_reference; }
    ON_Xform InstanceXform() const { return m_xform; }
    ON_UUID InstanceDefinitionId() const { return m_definitionId; }
    // The definition in the object's document; null when the object is in no document or the
    // definition is not in its table.
    const CRhinoInstanceDefinition* InstanceDefinition() const;

    // Meshable when some member of the definition (at any depth) is.
    bool IsMeshable(ON::mesh_type meshType) const override;
    // The members' boxes under the instance transform.
    ON_BoundingBox BoundingBox() const override;

protected:
    CRhinoObject* DuplicateRhinoObject() const override { return new CRhinoInstanceObject(*this); }
    bool TransformGeometry(const ON_Xform& xform) override;

private:
    ON_UUID m_definitionId;
    ON_Xform m_xform;
};
