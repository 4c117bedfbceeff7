// Block definitions and their members.
#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <utility>

#include "EditorSupport.h"

namespace rhinohost {

using namespace editing;

// ----------------------------------------------------------------------------------------------
// Block definitions

int DocumentEditor::addInstanceDefinition(const ON_InstanceDefinition& definition, std::vector<NewObject> members)
{
    // The checks run in a set order. The name must be present and unused. Then the id, which is
    // the definition's own or a fresh one when nil, must be unused. Then every member is checked.
    // Any refusal throws before a member is stored.
    auto& table = m_doc.m_instance_definition_table;
    if (definition.Name().IsEmpty())
        refuse("a block definition needs a name");
    if (table.FindInstanceDefinition(definition.Name().Array(), true) >= 0)
        refuse("the document has a block definition named \"" + ON_String(definition.Name()).str() + "\" already");
    const ON_UUID id = freshId(definition);
    if (table.FindInstanceDefinition(id, false) >= 0)
        refuse("the document has a block definition with id " + text(id) + " already");
    // Holds the ids of members in this call. LookupObject cannot see them because nothing is
    // stored until the second loop, so two members sharing an id are caught here.
    std::set<ON_UUID> memberIds;
    // This loop only checks members and fills in ids. Storing waits for the second loop, so one
    // bad member refuses the whole call before any member is stored.
    for (NewObject& member : members) {
        if (!member.object)
            refuse("no member object");
        if (dynamic_cast<CRhinoLight*>(member.object.get()))
            refuse("lights cannot be members of a block definition");
        checkAttributes(member.attributes);
        // Takes the definition's settled id, which is why that id is chosen before this loop.
        checkNoCycle(id, *member.object);
        // A member without an id gets a fresh one here, so the duplicate test below always
        // compares real ids. The fresh id is written into this call's own copy of members.
        if (ON_UuidIsNil(member.attributes.m_uuid))
            member.attributes.m_uuid = ON_CreateUuid();
        if (m_doc.LookupObject(member.attributes.m_uuid) || !memberIds.insert(member.attributes.m_uuid).second)
            refuse("the document has an object with id " + text(member.attributes.m_uuid) + " already");
    }
    ON_SimpleArray<ON_UUID> ids;
    // Each member is made definition geometry of this document and stored in vector order, which
    // is also the order of the definition's geometry id list.
    for (NewObject& member : members) {
        CRhinoObject& object = *member.object;
        DA::setAttributes(object, member.attributes);
        DA::setDocument(object, &m_doc);
        DA::setDeleted(object, false);
        DA::setInstanceDefinitionGeometry(object, true);
        // The id is read before the move below. The reference object stays usable after it,
        // because moving the unique_ptr moves ownership, not the object.
        ids.Append(object.Id());
        DA::store(m_doc, std::move(member.object));
        // The lock covers only the objectsById write and is released at the end of each pass, so
        // readers that take this lock shared wait only for the map write.
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[object.Id()] = &object;
    }
    auto record = std::make_unique<CRhinoInstanceDefinition>(definition);
    record->SetId(id);
    // The record's index is the count before appending, for example 3 when three definitions
    // exist. The caller gets the index that append returns.
    record->SetIndex(table.InstanceDefinitionCount());
    record->SetDeleted(false);
    record->SetInstanceGeometryIdList(ids);
    DA::setDocument(*record, &m_doc);
    const int index = DA::definitions(m_doc).append(std::move(record));
    // Watchers hear of the definition only after it and all its members are stored. An added event
    // carries no old settings.
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_added, table, index, nullptr);
    });
    return index;
}

// Replaces only the settings. Id, index, deleted state and member list are carried over from the
// current record, so members cannot be changed through this method.
void DocumentEditor::modifyInstanceDefinition(int index, const ON_InstanceDefinition& definition)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    // A nil id in definition means keep the current one; any other id must match it.
    if (ON_UuidIsNotNil(definition.Id()) && definition.Id() != current.Id())
        refuse("a block definition's id cannot change");
    if (definition.Name().IsEmpty())
        refuse("a block definition needs a name");
    // Keeping the name the definition already has is allowed, since a match at the same index
    // passes.
    const int named = table.FindInstanceDefinition(definition.Name().Array(), true);
    if (named >= 0 && named != index)
        refuse("the document has a block definition named \"" + ON_String(definition.Name()).str() + "\" already");
    // Snapshot of the settings before the replace, handed to the watchers as the old state.
    // Everything read from current is read before the replace.
    const ON_InstanceDefinition old = current;
    auto record = std::make_unique<CRhinoInstanceDefinition>(definition);
    record->SetId(current.Id());
    record->SetIndex(index);
    record->SetDeleted(current.IsDeleted());
    record->SetInstanceGeometryIdList(current.InstanceGeometryIdList());
    DA::setDocument(*record, &m_doc);
    DA::definitions(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &old);
    });
}

// Appends one new object to a live definition. The object is stored first, then a copy of the
// definition with the object's id added to its geometry list replaces the record.
CRhinoObject& DocumentEditor::addInstanceDefinitionMember(int index, std::unique_ptr<CRhinoObject> object,
                                                          const ON_3dmObjectAttributes& attributes)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    if (current.IsDeleted())
        refuse("block definition \"" + ON_String(current.Name()).str() + "\" is deleted");
    // An object that already has a document is refused, so an object cannot be stored twice or
    // brought in from another document.
    if (!object || object->Document())
        refuse("the member must be a new object");
    if (dynamic_cast<CRhinoLight*>(object.get()))
        refuse("lights cannot be members of a block definition");
    checkAttributes(attributes);
    checkNoCycle(current.Id(), *object);
    CRhinoObject& added = storeObject(std::move(object), attributes, true);
    const ON_InstanceDefinition old = current;
    auto record = std::make_unique<CRhinoInstanceDefinition>(current);
    ON_SimpleArray<ON_UUID> ids = current.InstanceGeometryIdList();
    ids.Append(added.Id());
    record->SetInstanceGeometryIdList(ids);
    DA::definitions(m_doc).replace(index, std::move(record));
    // The object is announced before the definition change, so watchers hear of it before the id
    // list that names it.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &old);
    });
    return added;
}

namespace {

// Returns the index of the first definition whose geometry id list holds memberId, or -1. Empty
// slots are skipped, and deleted definitions are searched too.
int definitionOfMember(const CRhinoDoc& doc, const ON_UUID& memberId)
{
    const auto& table = doc.m_instance_definition_table;
    for (int i = 0; i < table.InstanceDefinitionCount(); ++i)
        if (table[i] && table[i]->InstanceGeometryIdList().Search(memberId) >= 0)
            return i;
    return -1;
}

} // namespace

// Swaps a member for a replacement under the same id, so the definition's id list needs no change.
// The old object is only marked deleted.
CRhinoObject& DocumentEditor::replaceMember(const CRhinoObject& member, std::unique_ptr<CRhinoObject> replacement)
{
    auto& table = m_doc.m_instance_definition_table;
    const int index = definitionOfMember(m_doc, member.Id());
    if (index < 0)
        refuse("object " + text(member.Id()) + " is in no block definition");
    checkNoCycle(table[index]->Id(), *replacement);
    auto& old = const_cast<CRhinoObject&>(member);
    // A replacement with a different id takes all of the old member's attributes, id included. One
    // that already has the old id keeps its own attributes.
    if (replacement->Attributes().m_uuid != old.Id())
        DA::setAttributes(*replacement, old.Attributes());
    DA::setDocument(*replacement, &m_doc);
    DA::setDeleted(*replacement, false);
    DA::setInstanceDefinitionGeometry(*replacement, true);
    CRhinoObject& added = *replacement;
    DA::store(m_doc, std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        // Overwrites the map entry for the shared id, so lookups by that id now reach the
        // replacement.
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    DA::setDeleted(old, true);
    const ON_InstanceDefinition oldSettings = *table[index];
    // Watchers hear, in order, of the old object's deletion, the replacement's addition, and then
    // a modified event whose old settings equal the current ones.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, old); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &oldSettings);
    });
    return added;
}

// Takes member out of its definition's id list and marks it deleted; the object itself is not
// freed here.
void DocumentEditor::removeInstanceDefinitionMember(const CRhinoObject& member)
{
    checkObject(member);
    auto& table = m_doc.m_instance_definition_table;
    const int index = definitionOfMember(m_doc, member.Id());
    if (index < 0)
        refuse("object " + text(member.Id()) + " is in no block definition");
    const ON_InstanceDefinition old = *table[index];
    auto record = std::make_unique<CRhinoInstanceDefinition>(*table[index]);
    ON_SimpleArray<ON_UUID> ids = old.InstanceGeometryIdList();
    // Search cannot return -1 here, because definitionOfMember found the id in this same list.
    ids.Remove(ids.Search(member.Id()));
    record->SetInstanceGeometryIdList(ids);
    DA::definitions(m_doc).replace(index, std::move(record));
    auto& target = const_cast<CRhinoObject&>(member);
    DA::setDeleted(target, true);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, target); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &old);
    });
}

// Deleting marks the definition and each of its member objects deleted. Nothing is removed, so
// undeleteInstanceDefinition can restore both.
void DocumentEditor::deleteInstanceDefinition(int index)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    const std::string name = "block definition \"" + ON_String(current.Name()).str() + "\"";
    if (current.IsDeleted())
        refuse(name + " is deleted already");
    if (current.InUse(2))
        refuse(name + " is in use");
    const ON_InstanceDefinition old = current;
    auto record = std::make_unique<CRhinoInstanceDefinition>(current);
    record->SetDeleted(true);
    // Empty member slots are skipped. The members are marked before the record is replaced.
    for (int i = 0; i < current.ObjectCount(); ++i)
        if (const CRhinoObject* member = current.Object(i))
            DA::setDeleted(const_cast<CRhinoObject&>(*member), true);
    DA::definitions(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_deleted, table, index, &old);
    });
}

// Restores the definition and its members only when the name lookup finds no definition standing
// in the way. The undeleted event carries no old settings.
void DocumentEditor::undeleteInstanceDefinition(int index)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    if (!current.IsDeleted())
        refuse("block definition \"" + ON_String(current.Name()).str() + "\" is not deleted");
    if (table.FindInstanceDefinition(current.Name().Array(), true) >= 0)
        refuse("the document has another block definition named \"" + ON_String(current.Name()).str() + "\"");
    auto record = std::make_unique<CRhinoInstanceDefinition>(current);
    record->SetDeleted(false);
    for (int i = 0; i < current.ObjectCount(); ++i)
        if (const CRhinoObject* member = current.Object(i))
            DA::setDeleted(const_cast<CRhinoObject&>(*member), false);
    DA::definitions(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_undeleted, table, index, nullptr);
    });
}

// Nothing in the table changes. Watchers only get a sorted event, with index -1 rather than one
// entry.
void DocumentEditor::sortInstanceDefinitions()
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_sorted, m_doc.m_instance_definition_table, -1,
                                       nullptr);
    });
}

} // namespace rhinohost
