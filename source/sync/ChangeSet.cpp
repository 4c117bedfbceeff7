/*
 * Records changes by id in three GUID-byte-ordered collections. Objects keep the type of their
 * first mark and all flag bits; definitions accumulate ORed flags; materials are a plain id set.
 */
#include "ChangeSet.h"

#include "rhinoSdkObject.h"

void ChangeSet::markObject(const CRhinoObject& object)
{
    const ON_UUID id = object.ModelObjectId();
    auto [entry, added] = objectEntries.try_emplace(id);
    if (added) {
        entry->second.id = id;
        entry->second.objectType = static_cast<int32_t>(object.ObjectType());
    }
    // Assigned, not ORed: marking the same object again leaves one entry with every bit set.
    entry->second.flags = kObjectChanged;
}

void ChangeSet::markDefinition(const ON_ModelComponent& definition, uint32_t flag)
{
    const ON_UUID id = definition.Id();
    auto [entry, added] = definitionEntries.try_emplace(id);
    if (added)
        entry->second.id = id;
    entry->second.flags |= flag;
}

void ChangeSet::addMaterial(const ON_UUID& materialInstanceId) { materialIds.insert(materialInstanceId); }

void ChangeSet::clear()
{
    objectEntries.clear();
    definitionEntries.clear();
    materialIds.clear();
}
