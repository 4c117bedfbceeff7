/*
 * Block reference objects hold a definition id and a placement transform, and look up their
 * definition in the document's table on each call. Meshability and bounding box both walk the
 * definition's members, recursing into nested references up to kMaxReferenceNesting levels.
 */
#include "rhinoSdkInstanceObject.h"

#include "rhinoSdkDoc.h"

namespace {

// Definitions cannot contain themselves (the editor refuses such members); the depth bound
// guards against a broken table all the same.
constexpr int kMaxReferenceNesting = 64;

// True as soon as any member at any depth can be meshed; a nested reference is judged only by its
// own definition's members.
bool meshableMember(const CRhinoInstanceDefinition* definition, ON::mesh_type meshType, int depth)
{
    if (!definition || depth > kMaxReferenceNesting)
        return false;
    for (int i = 0; i < definition->ObjectCount(); ++i) {
        const CRhinoObject* member = definition->Object(i);
        if (!member)
            continue;
        if (const CRhinoInstanceObject* nested = CRhinoInstanceObject::Cast(member)) {
            if (meshableMember(nested->InstanceDefinition(), meshType, depth + 1))
                return true;
        } else if (member->IsMeshable(meshType)) {
            return true;
        }
    }
    return false;
}

ON_BoundingBox memberBox(const CRhinoInstanceObject& instance, int depth)
{
    ON_BoundingBox box;
    const CRhinoInstanceDefinition* definition = instance.InstanceDefinition();
    if (!definition || depth > kMaxReferenceNesting)
        return box;
    for (int i = 0; i < definition->ObjectCount(); ++i) {
        const CRhinoObject* member = definition->Object(i);
        if (!member)
            continue;
        const CRhinoInstanceObject* nested = CRhinoInstanceObject::Cast(member);
        // A nested box already carries its own placement, so the union is placed once by this
        // instance's transform below.
        box.Union(nested ? memberBox(*nested, depth + 1) : member->BoundingBox());
    }
    box.Transform(instance.InstanceXform());
    return box;
}

} // namespace

const CRhinoInstanceDefinition* CRhinoInstanceObject::InstanceDefinition() const
{
    const CRhinoDoc* doc = Document();
    if (!doc)
        return nullptr;
    const auto& table = doc->m_instance_definition_table;
    return table[table.FindInstanceDefinition(m_definitionId, false)];
}

bool CRhinoInstanceObject::IsMeshable(ON::mesh_type meshType) const
{
    return meshableMember(InstanceDefinition(), meshType, 0);
}

ON_BoundingBox CRhinoInstanceObject::BoundingBox() const { return memberBox(*this, 0); }

bool CRhinoInstanceObject::TransformGeometry(const ON_Xform& xform)
{
    // Left-multiplying applies the new transform after the existing placement.
    m_xform = xform * m_xform;
    return true;
}
