/*
 * Answers questions about block definitions by scanning the document: which definitions contain a
 * reference to a given one, how many top-level objects reference it, whether it is reachable from
 * the model, and whether any member at any depth lies on a layer. Members are resolved from the
 * definition's id list, so ids the document cannot find are skipped. Recursive helpers carry a
 * depth and return false past kMaxNesting, so a cyclic table ends instead of recursing without
 * limit.
 */
#include "rhinoSdkInstanceDefinition.h"

#include <set>

#include "DocumentAccess.h"
#include "rhinoSdkInstanceObject.h"

namespace {

// Definitions cannot contain themselves; the bound guards against a broken table all the same.
constexpr int kMaxNesting = 64;

// Members of not deleted definitions that reference the definition with that id.
std::vector<const CRhinoInstanceDefinition*> containersOf(const CRhinoDoc& doc, const ON_UUID& id)
{
    std::vector<const CRhinoInstanceDefinition*> containers;
    const auto& table = doc.m_instance_definition_table;
    for (int i = 0; i < table.InstanceDefinitionCount(); ++i) {
        const CRhinoInstanceDefinition* candidate = table[i];
        if (!candidate || candidate->IsDeleted())
            continue;
        for (int m = 0; m < candidate->ObjectCount(); ++m) {
            const auto* reference = CRhinoInstanceObject::Cast(candidate->Object(m));
            if (reference && reference->InstanceDefinitionId() == id) {
                containers.push_back(candidate);
                // The break lists a container once, even when it holds several references to the
                // definition.
                break;
            }
        }
    }
    return containers;
}

int topLevelReferenceCount(const CRhinoDoc& doc, const ON_UUID& id)
{
    std::vector<CRhinoObject*> objects;
    {
        std::shared_lock lock(rhinohost::DocumentAccess::lock(doc));
        objects = rhinohost::DocumentAccess::objectOrder(doc);
    }
    int count = 0;
    for (const CRhinoObject* object : objects) {
        const auto* reference = CRhinoInstanceObject::Cast(object);
        if (reference && !reference->IsDeleted() && reference->InstanceDefinitionId() == id)
            ++count;
    }
    return count;
}

// Reachability is tested transitively. Example: if A sits only inside B and B is placed once in
// the model, A has no top-level references, its containers are {B}, and B's count of 1 makes A
// used.
bool usedInModel(const CRhinoDoc& doc, const CRhinoInstanceDefinition& definition, int depth)
{
    if (depth > kMaxNesting)
        return false;
    if (topLevelReferenceCount(doc, definition.Id()) > 0)
        return true;
    for (const CRhinoInstanceDefinition* container : containersOf(doc, definition.Id()))
        if (usedInModel(doc, *container, depth + 1))
            return true;
    return false;
}

bool usesLayer(const CRhinoInstanceDefinition& definition, int layerIndex, int depth)
{
    if (depth > kMaxNesting)
        return false;
    for (int i = 0; i < definition.ObjectCount(); ++i) {
        const CRhinoObject* member = definition.Object(i);
        if (!member)
            continue;
        // A member on the layer counts even when it is a reference; otherwise a nested reference's
        // definition is searched, whatever layer the reference itself is on.
        if (member->Attributes().m_layer_index == layerIndex)
            return true;
        const auto* reference = CRhinoInstanceObject::Cast(member);
        const CRhinoInstanceDefinition* nested = reference ? reference->InstanceDefinition() : nullptr;
        if (nested && usesLayer(*nested, layerIndex, depth + 1))
            return true;
    }
    return false;
}

} // namespace

const CRhinoObject* CRhinoInstanceDefinition::Object(int index) const
{
    const auto& ids = InstanceGeometryIdList();
    // No document, an index outside the id list, or an id the document cannot find all give
    // nullptr.
    if (!m_doc || index < 0 || index >= ids.Count())
        return nullptr;
    return m_doc->LookupObject(ids[index]);
}

// Only members that resolve are appended, so the count can be below ObjectCount.
int CRhinoInstanceDefinition::GetObjects(ON_SimpleArray<const CRhinoObject*>& objects) const
{
    int count = 0;
    for (int i = 0; i < ObjectCount(); ++i) {
        if (const CRhinoObject* member = Object(i)) {
            objects.Append(member);
            ++count;
        }
    }
    return count;
}

int CRhinoInstanceDefinition::GetReferences(ON_SimpleArray<const CRhinoInstanceObject*>& references, int depth) const
{
    if (!m_doc)
        return 0;
    std::vector<CRhinoObject*> objects;
    {
        std::shared_lock lock(rhinohost::DocumentAccess::lock(*m_doc));
        objects = rhinohost::DocumentAccess::objectOrder(*m_doc);
    }
    int count = 0;
    for (const CRhinoObject* object : objects) {
        const auto* reference = CRhinoInstanceObject::Cast(object);
        if (reference && !reference->IsDeleted() && reference->InstanceDefinitionId() == Id()) {
            references.Append(reference);
            ++count;
        }
    }
    // Any depth above zero adds the same single level: references held directly inside containing
    // definitions, not those further up.
    if (depth <= 0)
        return count;
    for (const CRhinoInstanceDefinition* container : containersOf(*m_doc, Id())) {
        for (int m = 0; m < container->ObjectCount(); ++m) {
            const auto* reference = CRhinoInstanceObject::Cast(container->Object(m));
            if (reference && reference->InstanceDefinitionId() == Id()) {
                references.Append(reference);
                ++count;
            }
        }
    }
    return count;
}

int CRhinoInstanceDefinition::GetContainers(ON_SimpleArray<const CRhinoInstanceDefinition*>& containers) const
{
    if (!m_doc)
        return 0;
    int count = 0;
    for (const CRhinoInstanceDefinition* container : containersOf(*m_doc, Id())) {
        containers.Append(container);
        ++count;
    }
    return count;
}

// Level 0 counts only top-level references. Level 1 also accepts use through containers that are
// themselves used in the model. Any other level accepts any containing definition that is not
// deleted, even an unused one. A deleted definition or no document gives 0.
int CRhinoInstanceDefinition::InUse(int level) const
{
    if (!m_doc || IsDeleted())
        return 0;
    switch (level) {
    case 0: return topLevelReferenceCount(*m_doc, Id()) > 0 ? 1 : 0;
    case 1: return usedInModel(*m_doc, *this, 0) ? 1 : 0;
    default:
        return topLevelReferenceCount(*m_doc, Id()) > 0 || !containersOf(*m_doc, Id()).empty() ? 1 : 0;
    }
}

bool CRhinoInstanceDefinition::UsesLayer(int layerIndex) const { return usesLayer(*this, layerIndex, 0); }
