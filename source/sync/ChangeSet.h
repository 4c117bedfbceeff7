// What changed in the synced document since the last send: objects and block definitions by id,
// render materials by instance id. The document event watcher fills it; the batch exporter owns
// it, drains it when it sends and clears it afterwards.
//
// Keys are ordered by the 16 bytes of the GUID as they lie in memory (unsigned, memcmp order):
// the sending side walks objects and materials in that order, and the order decides which objects
// fill a batch first.
//
// User-interface thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "ChangeEntry.h"
#include "common/GuidBytesLess.h"
#include "opennurbs.h"

class CRhinoObject;

class ChangeSet {
public:
    using Entries = std::map<ON_UUID, ChangeEntry, GuidBytesLess>;
    using Ids = std::set<ON_UUID, GuidBytesLess>;

    // Flags of block-definition entries, ORed together as the events come.
    static constexpr uint32_t kDefinitionAdded = 0x01; // added or undeleted
    static constexpr uint32_t kDefinitionDeleted = 0x02;
    static constexpr uint32_t kDefinitionModified = 0x20;
    static constexpr uint32_t kObjectChanged = 0xFFFFFFFFu;

    ChangeSet() = default;
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;

    // Everything about the object may have changed. An entry keeps the object type it was made
    // with.
    void markObject(const CRhinoObject& object);
    // The old settings of a deleted definition are enough: only the id is kept.
    void markDefinition(const ON_ModelComponent& definition, uint32_t flag);
    void addMaterial(const ON_UUID& materialInstanceId);

    // A definition entry alone counts as an object change.
    bool hasObjectChanges() const { return !objectEntries.empty() || !definitionEntries.empty(); }
    bool hasMaterialChanges() const { return !materialIds.empty(); }
    void clear();

    const Entries& objects() const { return objectEntries; }
    const Entries& instanceDefinitions() const { return definitionEntries; }
    const Ids& materials() const { return materialIds; }

private:
    Entries objectEntries;
    Entries definitionEntries;
    Ids materialIds;
};
