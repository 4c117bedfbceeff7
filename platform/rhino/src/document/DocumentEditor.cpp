#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <utility>

#include "DocumentAccess.h"
#include "EventDispatch.h"
#include "rhinoHost/Notifications.h"
#include "rhinoSdkView.h"

namespace rhinohost {
namespace {

using DA = DocumentAccess;

std::string text(const ON_UUID& id)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return buffer;
}

[[noreturn]] void refuse(const std::string& why) { throw EditError(why); }

void checkIndex(int index, int count, const char* what)
{
    if (index < 0 || index >= count)
        refuse(std::string(what) + " index " + std::to_string(index) + " is not in the table (" +
               std::to_string(count) + " entries)");
}

template <typename Record>
ON_UUID freshId(const Record& record)
{
    return ON_UuidIsNil(record.Id()) ? ON_CreateUuid() : record.Id();
}

} // namespace

// ----------------------------------------------------------------------------------------------
// Document settings

void DocumentEditor::setInitializing(bool initializing) { DA::initializing(m_doc).store(initializing); }

void DocumentEditor::setPathName(const std::wstring& path) { DA::setPathName(m_doc, path); }

void DocumentEditor::setModelUnits(const ON_UnitSystem& units)
{
    DA::setModelUnits(m_doc, units);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

void DocumentEditor::setDefaultObjectAttributes(const ON_3dmObjectAttributes& attributes)
{
    checkAttributes(attributes);
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::defaultAttributes(m_doc) = attributes;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

// ----------------------------------------------------------------------------------------------
// Checks

void DocumentEditor::checkAttributes(const ON_3dmObjectAttributes& attributes) const
{
    const int layers = m_doc.m_layer_table.LayerCount();
    checkIndex(attributes.m_layer_index, layers, "layer");
    if (m_doc.m_layer_table[attributes.m_layer_index].IsDeleted())
        refuse("layer " + std::to_string(attributes.m_layer_index) + " is deleted");
    if (attributes.m_material_index != -1)
        checkIndex(attributes.m_material_index, m_doc.m_material_table.MaterialCount(), "material");
    const auto source = attributes.MaterialSource();
    if (source != ON::material_from_layer && source != ON::material_from_object && source != ON::material_from_parent)
        refuse("material source " + std::to_string(int(source)) + " is not 0 (layer), 1 (object) or 3 (parent)");
    ON_SimpleArray<int> groups;
    attributes.GetGroupList(groups);
    for (int group : groups)
        checkIndex(group, m_doc.m_group_table.GroupCount(), "group");
}

void DocumentEditor::checkObject(const CRhinoObject& object) const
{
    if (object.Document() != &m_doc || DA::isPurged(object) || m_doc.LookupObject(object.Id()) != &object)
        refuse("object " + text(object.Id()) + " is not a current object of this document");
}

// A member referencing a definition must not lead back to the definition it is a member of.
void DocumentEditor::checkDefinitionReferences(int definitionIndex, const CRhinoObject& object) const
{
    const auto* reference = CRhinoInstanceObject::Cast(&object);
    if (!reference)
        return;
    const auto& table = m_doc.m_instance_definition_table;
    const int referenced = table.FindInstanceDefinition(reference->InstanceDefinitionId(), true);
    if (referenced < 0)
        refuse("block definition " + text(reference->InstanceDefinitionId()) + " is not in the document");
    if (definitionIndex < 0)
        return;
    const ON_UUID containerId = table[definitionIndex]->Id();
    std::vector<const CRhinoInstanceDefinition*> pending{table[referenced]};
    std::set<ON_UUID> seen;
    while (!pending.empty()) {
        const CRhinoInstanceDefinition* definition = pending.back();
        pending.pop_back();
        if (!definition || !seen.insert(definition->Id()).second)
            continue;
        if (definition->Id() == containerId)
            refuse("block definition \"" + ON_String(table[definitionIndex]->Name()).str() +
                   "\" would contain itself");
        for (int i = 0; i < definition->ObjectCount(); ++i)
            if (const auto* nested = CRhinoInstanceObject::Cast(definition->Object(i)))
                pending.push_back(nested->InstanceDefinition());
    }
}

// ----------------------------------------------------------------------------------------------
// Objects

CRhinoObject& DocumentEditor::addObject(std::unique_ptr<CRhinoObject> object, const ON_3dmObjectAttributes& attributes)
{
    if (!object)
        refuse("no object to add");
    if (dynamic_cast<CRhinoLight*>(object.get()))
        refuse("lights are added to the light table");
    if (object->Document())
        refuse("the object is in a document already");
    checkAttributes(attributes);
    checkDefinitionReferences(-1, *object);
    ON_3dmObjectAttributes own = attributes;
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = ON_CreateUuid();
    else if (m_doc.LookupObject(own.m_uuid))
        refuse("the document has an object with id " + text(own.m_uuid) + " already");
    DA::setAttributes(*object, own);
    DA::setDocument(*object, &m_doc);
    DA::setDeleted(*object, false);
    DA::setInstanceDefinitionGeometry(*object, false);
    CRhinoObject& added = *object;
    DA::objectStore(m_doc).push_back(std::move(object));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectOrder(m_doc).push_back(&added);
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    return added;
}

void DocumentEditor::deleteObject(const CRhinoObject& object)
{
    checkObject(object);
    if (object.IsDeleted())
        refuse("object " + text(object.Id()) + " is deleted already");
    if (object.IsInstanceDefinitionGeometry()) {
        removeInstanceDefinitionMember(object);
        return;
    }
    auto& target = const_cast<CRhinoObject&>(object);
    DA::setDeleted(target, true);
    DA::selection(target).store(0);
    if (auto* light = dynamic_cast<CRhinoLight*>(&target)) {
        const ON_Light old = light->Light();
        forEachEventWatcher([&](CRhinoEventWatcher& w) {
            w.LightTableEvent(CRhinoEventWatcher::light_deleted, m_doc.m_light_table, light->LightIndex(), &old);
        });
        return;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, target); });
}

void DocumentEditor::undeleteObject(const CRhinoObject& object)
{
    checkObject(object);
    if (!object.IsDeleted())
        refuse("object " + text(object.Id()) + " is not deleted");
    if (object.IsInstanceDefinitionGeometry())
        refuse("members of a block definition come back with their definition");
    auto& target = const_cast<CRhinoObject&>(object);
    DA::setDeleted(target, false);
    if (auto* light = dynamic_cast<CRhinoLight*>(&target)) {
        forEachEventWatcher([&](CRhinoEventWatcher& w) {
            w.LightTableEvent(CRhinoEventWatcher::light_undeleted, m_doc.m_light_table, light->LightIndex(), nullptr);
        });
        return;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnUnDeleteObject(m_doc, target); });
}

void DocumentEditor::purgeObject(const CRhinoObject& object)
{
    checkObject(object);
    if (dynamic_cast<const CRhinoLight*>(&object))
        refuse("lights are deleted, not purged");
    if (object.IsInstanceDefinitionGeometry())
        refuse("members of a block definition are removed from their definition, not purged");
    auto& target = const_cast<CRhinoObject&>(object);
    {
        std::unique_lock lock(DA::lock(m_doc));
        std::erase(DA::objectOrder(m_doc), &target);
        DA::objectsById(m_doc).erase(target.Id());
    }
    DA::setPurged(target);
    DA::selection(target).store(0);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnPurgeObject(m_doc, target); });
}

CRhinoObject& DocumentEditor::replaceObject(const CRhinoObject& object, std::unique_ptr<CRhinoObject> replacement)
{
    checkObject(object);
    if (!replacement || replacement->Document())
        refuse("the replacement must be a new object");
    if (object.IsDeleted())
        refuse("object " + text(object.Id()) + " is deleted");
    if (const auto* light = dynamic_cast<const CRhinoLight*>(&object)) {
        auto* newLight = dynamic_cast<CRhinoLight*>(replacement.get());
        if (!newLight)
            refuse("a light is replaced by a light");
        replacement.release();
        return replaceLight(*light, std::unique_ptr<CRhinoLight>(newLight));
    }
    if (dynamic_cast<const CRhinoLight*>(replacement.get()))
        refuse("an object is not replaced by a light");
    if (object.IsInstanceDefinitionGeometry())
        return replaceMember(object, std::move(replacement));
    checkDefinitionReferences(-1, *replacement);

    auto& old = const_cast<CRhinoObject&>(object);
    DA::setAttributes(*replacement, old.Attributes());
    DA::setDocument(*replacement, &m_doc);
    DA::setDeleted(*replacement, false);
    DA::setReference(*replacement, old.IsReference());
    DA::selection(*replacement).store(DA::selection(std::as_const(old)));
    CRhinoObject& added = *replacement;
    DA::objectStore(m_doc).push_back(std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        auto& order = DA::objectOrder(m_doc);
        std::replace(order.begin(), order.end(), &old, &added);
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    // The replaced object lives on as a deleted one, as in Rhino's undo record.
    DA::setDeleted(old, true);
    DA::selection(old).store(0);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnReplaceObject(m_doc, old, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, old); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    return added;
}

CRhinoObject& DocumentEditor::transformObject(const CRhinoObject& object, const ON_Xform& xform)
{
    checkObject(object);
    if (!xform.IsValid())
        refuse("the transform is not valid");
    std::unique_ptr<CRhinoObject> moved(DA::duplicate(object));
    if (!DA::transform(*moved, xform))
        refuse("object " + text(object.Id()) + " cannot be transformed that way");
    return replaceObject(object, std::move(moved));
}

void DocumentEditor::modifyAttributes(const CRhinoObject& object, const ON_3dmObjectAttributes& attributes)
{
    checkObject(object);
    ON_3dmObjectAttributes own = attributes;
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = object.Id();
    if (own.m_uuid != object.Id())
        refuse("an object's id cannot change");
    checkAttributes(own);
    // Members and lights change as a whole: their notifications are those of their tables.
    if (object.IsInstanceDefinitionGeometry() || dynamic_cast<const CRhinoLight*>(&object)) {
        std::unique_ptr<CRhinoObject> changed(DA::duplicate(object));
        DA::setAttributes(*changed, own);
        if (auto* light = dynamic_cast<CRhinoLight*>(changed.get())) {
            DA::lightRecord(*light).SetLightName(own.m_name.Array());
            changed.release();
            replaceLight(static_cast<const CRhinoLight&>(object), std::unique_ptr<CRhinoLight>(light));
        } else {
            replaceMember(object, std::move(changed));
        }
        return;
    }
    auto& target = const_cast<CRhinoObject&>(object);
    const CRhinoObjectAttributes old = target.Attributes();
    DA::setAttributes(target, own);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnModifyObjectAttributes(m_doc, target, old); });
}

void DocumentEditor::updateObjectMesh(const CRhinoObject& object, ON::mesh_type meshType)
{
    checkObject(object);
    if (meshType != ON::render_mesh && meshType != ON::analysis_mesh && meshType != ON::preview_mesh)
        refuse("mesh type " + std::to_string(int(meshType)) + " is not render (1), analysis (2) or preview (3)");
    auto& target = const_cast<CRhinoObject&>(object);
    DA::setPresentMeshTypes(target, DA::presentMeshTypes(target) & ~meshTypeBit(meshType));
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnUpdateObjectMesh(m_doc, target, meshType); });
}

void DocumentEditor::select(const CRhinoObject& object, Selection selection)
{
    checkObject(object);
    auto& target = const_cast<CRhinoObject&>(object);
    setSelection(target, selection);
    if (selection == Selection::none)
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeselectObject(m_doc, target); });
    else
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnSelectObject(m_doc, target); });
}

void DocumentEditor::deselectAll()
{
    std::vector<CRhinoObject*> objects;
    {
        std::shared_lock lock(DA::lock(m_doc));
        objects = DA::objectOrder(m_doc);
    }
    int count = 0;
    for (CRhinoObject* object : objects)
        if (DA::selection(*object).exchange(0) != 0)
            ++count;
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeselectAllObjects(m_doc, count); });
}

// ----------------------------------------------------------------------------------------------
// Layers

int DocumentEditor::addLayer(const ON_Layer& layer, bool reference)
{
    auto& table = m_doc.m_layer_table;
    if (layer.Name().IsEmpty())
        refuse("a layer needs a name");
    const ON_UUID id = freshId(layer);
    if (table.FindLayerFromId(id, false) >= 0)
        refuse("the document has a layer with id " + text(id) + " already");
    if (ON_UuidIsNotNil(layer.ParentLayerId()) && table.FindLayerFromId(layer.ParentLayerId(), true) < 0)
        refuse("parent layer " + text(layer.ParentLayerId()) + " is not in the layer table");
    if (layer.RenderMaterialIndex() != -1)
        checkIndex(layer.RenderMaterialIndex(), m_doc.m_material_table.MaterialCount(), "material");
    auto record = std::make_unique<CRhinoLayer>(layer);
    record->SetId(id);
    record->SetIndex(table.LayerCount());
    DA::setTable(*record, &table);
    DA::setReference(*record, reference);
    const int index = DA::layers(m_doc).append(std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_added, table, index, nullptr);
    });
    return index;
}

void DocumentEditor::modifyLayer(int layerIndex, const ON_Layer& layer)
{
    auto& table = m_doc.m_layer_table;
    checkIndex(layerIndex, table.LayerCount(), "layer");
    const CRhinoLayer& current = table[layerIndex];
    if (ON_UuidIsNotNil(layer.Id()) && layer.Id() != current.Id())
        refuse("a layer's id cannot change");
    if (layer.Name().IsEmpty())
        refuse("a layer needs a name");
    if (layer.RenderMaterialIndex() != -1)
        checkIndex(layer.RenderMaterialIndex(), m_doc.m_material_table.MaterialCount(), "material");
    // The new parent must not be the layer itself or one of its descendants.
    for (ON_UUID parent = layer.ParentLayerId(); ON_UuidIsNotNil(parent);) {
        if (parent == current.Id())
            refuse("layer \"" + ON_String(current.Name()).str() + "\" cannot be its own ancestor");
        const int parentIndex = table.FindLayerFromId(parent, false);
        if (parentIndex < 0)
            refuse("parent layer " + text(parent) + " is not in the layer table");
        parent = table[parentIndex].ParentLayerId();
    }
    const ON_Layer old = current;
    auto record = std::make_unique<CRhinoLayer>(layer);
    record->SetId(current.Id());
    record->SetIndex(layerIndex);
    record->SetDeleted(current.IsDeleted());
    DA::setTable(*record, &table);
    DA::setReference(*record, current.IsReference());
    DA::layers(m_doc).replace(layerIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_modified, table, layerIndex, &old);
    });
}

void DocumentEditor::deleteLayer(int layerIndex)
{
    auto& table = m_doc.m_layer_table;
    checkIndex(layerIndex, table.LayerCount(), "layer");
    const CRhinoLayer& current = table[layerIndex];
    const std::string name = "layer \"" + ON_String(current.Name()).str() + "\"";
    if (current.IsDeleted())
        refuse(name + " is deleted already");
    if (layerIndex == table.CurrentLayerIndex())
        refuse(name + " is the current layer");
    ON_SimpleArray<CRhinoObject*> objects;
    if (m_doc.LookupObject(current, objects) > 0)
        refuse(name + " has objects");
    for (int i = 0; i < m_doc.m_light_table.LightCount(); ++i) {
        const CRhinoLight& light = m_doc.m_light_table[i];
        if (!light.IsDeleted() && light.Attributes().m_layer_index == layerIndex)
            refuse(name + " has lights");
    }
    for (int i = 0; i < table.LayerCount(); ++i)
        if (!table[i].IsDeleted() && table[i].ParentLayerId() == current.Id())
            refuse(name + " has sub-layers");
    const ON_Layer old = current;
    auto record = std::make_unique<CRhinoLayer>(current);
    record->SetDeleted(true);
    DA::layers(m_doc).replace(layerIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_deleted, table, layerIndex, &old);
    });
}

void DocumentEditor::undeleteLayer(int layerIndex)
{
    auto& table = m_doc.m_layer_table;
    checkIndex(layerIndex, table.LayerCount(), "layer");
    const CRhinoLayer& current = table[layerIndex];
    if (!current.IsDeleted())
        refuse("layer \"" + ON_String(current.Name()).str() + "\" is not deleted");
    auto record = std::make_unique<CRhinoLayer>(current);
    record->SetDeleted(false);
    DA::layers(m_doc).replace(layerIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_undeleted, table, layerIndex, nullptr);
    });
}

void DocumentEditor::sortLayers(const std::vector<int>& order)
{
    auto& table = m_doc.m_layer_table;
    std::set<int> seen;
    for (int index : order) {
        checkIndex(index, table.LayerCount(), "layer");
        if (!seen.insert(index).second)
            refuse("layer " + std::to_string(index) + " is listed twice");
    }
    for (size_t position = 0; position < order.size(); ++position) {
        auto record = std::make_unique<CRhinoLayer>(table[order[position]]);
        record->SetSortIndex(static_cast<int>(position));
        DA::layers(m_doc).replace(order[position], std::move(record));
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_sorted, table, -1, nullptr);
    });
}

void DocumentEditor::setCurrentLayer(int layerIndex)
{
    auto& table = m_doc.m_layer_table;
    checkIndex(layerIndex, table.LayerCount(), "layer");
    if (table[layerIndex].IsDeleted())
        refuse("layer " + std::to_string(layerIndex) + " is deleted");
    DA::currentLayer(m_doc).store(layerIndex);
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_current, table, layerIndex, nullptr);
    });
}

void DocumentEditor::setLayerManagerSelection(const std::vector<int>& layerIndices)
{
    for (int index : layerIndices)
        checkIndex(index, m_doc.m_layer_table.LayerCount(), "layer");
    DA::layerManagerSelection(m_doc) = layerIndices;
}

void DocumentEditor::setLayerManagerVisible(bool visible) { DA::layerManagerVisible(m_doc) = visible; }

// ----------------------------------------------------------------------------------------------
// Groups

int DocumentEditor::addGroup(const ON_Group& group)
{
    auto& table = m_doc.m_group_table;
    const ON_UUID id = freshId(group);
    if (table.FindGroup(id, false) >= 0)
        refuse("the document has a group with id " + text(id) + " already");
    auto record = std::make_unique<CRhinoGroup>(group);
    record->SetId(id);
    record->SetIndex(table.GroupCount());
    record->SetDeleted(false);
    DA::setDocument(*record, &m_doc);
    const int index = DA::groups(m_doc).append(std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.GroupTableEvent(CRhinoEventWatcher::group_added, table, index, nullptr);
    });
    return index;
}

void DocumentEditor::modifyGroup(int groupIndex, const ON_Group& group)
{
    auto& table = m_doc.m_group_table;
    checkIndex(groupIndex, table.GroupCount(), "group");
    const CRhinoGroup& current = *table[groupIndex];
    if (ON_UuidIsNotNil(group.Id()) && group.Id() != current.Id())
        refuse("a group's id cannot change");
    const ON_Group old = current;
    auto record = std::make_unique<CRhinoGroup>(group);
    record->SetId(current.Id());
    record->SetIndex(groupIndex);
    record->SetDeleted(current.IsDeleted());
    DA::setDocument(*record, &m_doc);
    DA::groups(m_doc).replace(groupIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.GroupTableEvent(CRhinoEventWatcher::group_modified, table, groupIndex, &old);
    });
}

void DocumentEditor::deleteGroup(int groupIndex)
{
    auto& table = m_doc.m_group_table;
    checkIndex(groupIndex, table.GroupCount(), "group");
    const CRhinoGroup& current = *table[groupIndex];
    if (current.IsDeleted())
        refuse("group " + std::to_string(groupIndex) + " is deleted already");
    const ON_Group old = current;
    auto record = std::make_unique<CRhinoGroup>(current);
    record->SetDeleted(true);
    DA::groups(m_doc).replace(groupIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.GroupTableEvent(CRhinoEventWatcher::group_deleted, table, groupIndex, &old);
    });
}

void DocumentEditor::undeleteGroup(int groupIndex)
{
    auto& table = m_doc.m_group_table;
    checkIndex(groupIndex, table.GroupCount(), "group");
    const CRhinoGroup& current = *table[groupIndex];
    if (!current.IsDeleted())
        refuse("group " + std::to_string(groupIndex) + " is not deleted");
    auto record = std::make_unique<CRhinoGroup>(current);
    record->SetDeleted(false);
    DA::groups(m_doc).replace(groupIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.GroupTableEvent(CRhinoEventWatcher::group_undeleted, table, groupIndex, nullptr);
    });
}

// ----------------------------------------------------------------------------------------------
// Block definitions

int DocumentEditor::addInstanceDefinition(const ON_InstanceDefinition& definition, std::vector<NewObject> members)
{
    auto& table = m_doc.m_instance_definition_table;
    if (definition.Name().IsEmpty())
        refuse("a block definition needs a name");
    if (table.FindInstanceDefinition(definition.Name().Array(), true) >= 0)
        refuse("the document has a block definition named \"" + ON_String(definition.Name()).str() + "\" already");
    const ON_UUID id = freshId(definition);
    if (table.FindInstanceDefinition(id, false) >= 0)
        refuse("the document has a block definition with id " + text(id) + " already");
    std::set<ON_UUID> memberIds;
    for (NewObject& member : members) {
        if (!member.object)
            refuse("no member object");
        if (dynamic_cast<CRhinoLight*>(member.object.get()))
            refuse("lights cannot be members of a block definition");
        checkAttributes(member.attributes);
        checkDefinitionReferences(-1, *member.object);
        if (const auto* reference = CRhinoInstanceObject::Cast(member.object.get());
            reference && reference->InstanceDefinitionId() == id)
            refuse("block definition \"" + ON_String(definition.Name()).str() + "\" would contain itself");
        if (ON_UuidIsNil(member.attributes.m_uuid))
            member.attributes.m_uuid = ON_CreateUuid();
        if (m_doc.LookupObject(member.attributes.m_uuid) || !memberIds.insert(member.attributes.m_uuid).second)
            refuse("the document has an object with id " + text(member.attributes.m_uuid) + " already");
    }
    ON_SimpleArray<ON_UUID> ids;
    for (NewObject& member : members) {
        CRhinoObject& object = *member.object;
        DA::setAttributes(object, member.attributes);
        DA::setDocument(object, &m_doc);
        DA::setDeleted(object, false);
        DA::setInstanceDefinitionGeometry(object, true);
        ids.Append(object.Id());
        DA::objectStore(m_doc).push_back(std::move(member.object));
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[object.Id()] = &object;
    }
    auto record = std::make_unique<CRhinoInstanceDefinition>(definition);
    record->SetId(id);
    record->SetIndex(table.InstanceDefinitionCount());
    record->SetDeleted(false);
    record->SetInstanceGeometryIdList(ids);
    DA::setDocument(*record, &m_doc);
    const int index = DA::definitions(m_doc).append(std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_added, table, index, nullptr);
    });
    return index;
}

void DocumentEditor::modifyInstanceDefinition(int index, const ON_InstanceDefinition& definition)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    if (ON_UuidIsNotNil(definition.Id()) && definition.Id() != current.Id())
        refuse("a block definition's id cannot change");
    if (definition.Name().IsEmpty())
        refuse("a block definition needs a name");
    const int named = table.FindInstanceDefinition(definition.Name().Array(), true);
    if (named >= 0 && named != index)
        refuse("the document has a block definition named \"" + ON_String(definition.Name()).str() + "\" already");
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

CRhinoObject& DocumentEditor::addInstanceDefinitionMember(int index, std::unique_ptr<CRhinoObject> object,
                                                          const ON_3dmObjectAttributes& attributes)
{
    auto& table = m_doc.m_instance_definition_table;
    checkIndex(index, table.InstanceDefinitionCount(), "block definition");
    const CRhinoInstanceDefinition& current = *table[index];
    if (current.IsDeleted())
        refuse("block definition \"" + ON_String(current.Name()).str() + "\" is deleted");
    if (!object || object->Document())
        refuse("the member must be a new object");
    if (dynamic_cast<CRhinoLight*>(object.get()))
        refuse("lights cannot be members of a block definition");
    checkAttributes(attributes);
    checkDefinitionReferences(index, *object);
    ON_3dmObjectAttributes own = attributes;
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = ON_CreateUuid();
    else if (m_doc.LookupObject(own.m_uuid))
        refuse("the document has an object with id " + text(own.m_uuid) + " already");
    DA::setAttributes(*object, own);
    DA::setDocument(*object, &m_doc);
    DA::setDeleted(*object, false);
    DA::setInstanceDefinitionGeometry(*object, true);
    CRhinoObject& added = *object;
    DA::objectStore(m_doc).push_back(std::move(object));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    const ON_InstanceDefinition old = current;
    auto record = std::make_unique<CRhinoInstanceDefinition>(current);
    ON_SimpleArray<ON_UUID> ids = current.InstanceGeometryIdList();
    ids.Append(added.Id());
    record->SetInstanceGeometryIdList(ids);
    DA::definitions(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &old);
    });
    return added;
}

namespace {

int definitionOfMember(const CRhinoDoc& doc, const ON_UUID& memberId)
{
    const auto& table = doc.m_instance_definition_table;
    for (int i = 0; i < table.InstanceDefinitionCount(); ++i)
        if (table[i] && table[i]->InstanceGeometryIdList().Search(memberId) >= 0)
            return i;
    return -1;
}

} // namespace

CRhinoObject& DocumentEditor::replaceMember(const CRhinoObject& member, std::unique_ptr<CRhinoObject> replacement)
{
    auto& table = m_doc.m_instance_definition_table;
    const int index = definitionOfMember(m_doc, member.Id());
    if (index < 0)
        refuse("object " + text(member.Id()) + " is in no block definition");
    checkDefinitionReferences(index, *replacement);
    auto& old = const_cast<CRhinoObject&>(member);
    if (replacement->Attributes().m_uuid != old.Id())
        DA::setAttributes(*replacement, old.Attributes());
    DA::setDocument(*replacement, &m_doc);
    DA::setDeleted(*replacement, false);
    DA::setInstanceDefinitionGeometry(*replacement, true);
    CRhinoObject& added = *replacement;
    DA::objectStore(m_doc).push_back(std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    DA::setDeleted(old, true);
    const ON_InstanceDefinition oldSettings = *table[index];
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, old); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, table, index, &oldSettings);
    });
    return added;
}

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
    for (int i = 0; i < current.ObjectCount(); ++i)
        if (const CRhinoObject* member = current.Object(i))
            DA::setDeleted(const_cast<CRhinoObject&>(*member), true);
    DA::definitions(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_deleted, table, index, &old);
    });
}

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

void DocumentEditor::sortInstanceDefinitions()
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_sorted, m_doc.m_instance_definition_table, -1,
                                       nullptr);
    });
}

// ----------------------------------------------------------------------------------------------
// Materials and texture mappings

int DocumentEditor::addMaterial(const ON_Material& material)
{
    auto& table = m_doc.m_material_table;
    const ON_UUID id = freshId(material);
    if (table.FindMaterial(id, false) >= 0)
        refuse("the document has a material with id " + text(id) + " already");
    auto record = std::make_unique<CRhinoMaterial>(material);
    record->SetId(id);
    record->SetIndex(table.MaterialCount());
    record->SetDeleted(false);
    const int index = DA::materials(m_doc).append(std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.MaterialTableEvent(CRhinoEventWatcher::material_added, table, index, nullptr);
    });
    return index;
}

void DocumentEditor::modifyMaterial(int materialIndex, const ON_Material& material)
{
    auto& table = m_doc.m_material_table;
    checkIndex(materialIndex, table.MaterialCount(), "material");
    const CRhinoMaterial& current = table[materialIndex];
    if (ON_UuidIsNotNil(material.Id()) && material.Id() != current.Id())
        refuse("a material's id cannot change");
    const ON_Material old = current;
    auto record = std::make_unique<CRhinoMaterial>(material);
    record->SetId(current.Id());
    record->SetIndex(materialIndex);
    record->SetDeleted(current.IsDeleted());
    DA::materials(m_doc).replace(materialIndex, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.MaterialTableEvent(CRhinoEventWatcher::material_modified, table, materialIndex, &old);
    });
}

int DocumentEditor::addTextureMapping(const ON_TextureMapping& mapping)
{
    auto& table = m_doc.m_texture_mapping_table;
    const ON_UUID id = freshId(mapping);
    if (table.FindTextureMapping(id, false) >= 0)
        refuse("the document has a texture mapping with id " + text(id) + " already");
    auto record = std::make_unique<CRhinoTextureMapping>(mapping);
    record->SetId(id);
    record->SetIndex(table.TextureMappingCount());
    record->SetDeleted(false);
    const int index = DA::mappings(m_doc).append(std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.TextureMappingTableEvent(CRhinoEventWatcher::texture_mapping_added, table, index, nullptr);
    });
    return index;
}

void DocumentEditor::modifyTextureMapping(int index, const ON_TextureMapping& mapping)
{
    auto& table = m_doc.m_texture_mapping_table;
    checkIndex(index, table.TextureMappingCount(), "texture mapping");
    const CRhinoTextureMapping& current = table[index];
    if (ON_UuidIsNotNil(mapping.Id()) && mapping.Id() != current.Id())
        refuse("a texture mapping's id cannot change");
    const ON_TextureMapping old = current;
    auto record = std::make_unique<CRhinoTextureMapping>(mapping);
    record->SetId(current.Id());
    record->SetIndex(index);
    record->SetDeleted(current.IsDeleted());
    DA::mappings(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.TextureMappingTableEvent(CRhinoEventWatcher::texture_mapping_modified, table, index, &old);
    });
}

void DocumentEditor::deleteTextureMapping(int index)
{
    auto& table = m_doc.m_texture_mapping_table;
    checkIndex(index, table.TextureMappingCount(), "texture mapping");
    const CRhinoTextureMapping& current = table[index];
    if (current.IsDeleted())
        refuse("texture mapping " + std::to_string(index) + " is deleted already");
    const ON_TextureMapping old = current;
    auto record = std::make_unique<CRhinoTextureMapping>(current);
    record->SetDeleted(true);
    DA::mappings(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.TextureMappingTableEvent(CRhinoEventWatcher::texture_mapping_deleted, table, index, &old);
    });
}

void DocumentEditor::undeleteTextureMapping(int index)
{
    auto& table = m_doc.m_texture_mapping_table;
    checkIndex(index, table.TextureMappingCount(), "texture mapping");
    const CRhinoTextureMapping& current = table[index];
    if (!current.IsDeleted())
        refuse("texture mapping " + std::to_string(index) + " is not deleted");
    auto record = std::make_unique<CRhinoTextureMapping>(current);
    record->SetDeleted(false);
    DA::mappings(m_doc).replace(index, std::move(record));
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.TextureMappingTableEvent(CRhinoEventWatcher::texture_mapping_undeleted, table, index, nullptr);
    });
}

// ----------------------------------------------------------------------------------------------
// Lights

CRhinoLight& DocumentEditor::addLight(const ON_Light& light, const ON_3dmObjectAttributes& attributes)
{
    checkAttributes(attributes);
    ON_3dmObjectAttributes own = attributes;
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = ON_CreateUuid();
    else if (m_doc.LookupObject(own.m_uuid))
        refuse("the document has an object with id " + text(own.m_uuid) + " already");
    auto record = std::make_unique<CRhinoLight>(light);
    DA::lightRecord(*record).SetLightId(own.m_uuid);
    DA::lightRecord(*record).SetLightName(own.m_name.Array());
    DA::setAttributes(*record, own);
    DA::setDocument(*record, &m_doc);
    DA::setLightIndex(*record, m_doc.m_light_table.LightCount());
    CRhinoLight& added = *record;
    const int index = DA::lights(m_doc).append(std::move(record));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LightTableEvent(CRhinoEventWatcher::light_added, m_doc.m_light_table, index, nullptr);
    });
    return added;
}

void DocumentEditor::modifyLight(const CRhinoLight& light, const ON_Light& settings)
{
    checkObject(light);
    replaceLight(light, std::make_unique<CRhinoLight>(settings));
}

CRhinoLight& DocumentEditor::replaceLight(const CRhinoLight& light, std::unique_ptr<CRhinoLight> replacement)
{
    if (replacement->Attributes().m_uuid != light.Id())
        DA::setAttributes(*replacement, light.Attributes());
    const ON_3dmObjectAttributes& attributes = replacement->Attributes();
    DA::lightRecord(*replacement).SetLightId(attributes.m_uuid);
    DA::lightRecord(*replacement).SetLightName(attributes.m_name.Array());
    DA::setDocument(*replacement, &m_doc);
    DA::setDeleted(*replacement, light.IsDeleted());
    DA::setLightIndex(*replacement, light.LightIndex());
    const ON_Light old = light.Light();
    CRhinoLight& added = *replacement;
    const int index = light.LightIndex();
    DA::lights(m_doc).replace(index, std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    // The old version stays valid for whoever holds it, as a deleted light.
    DA::setDeleted(const_cast<CRhinoLight&>(light), true);
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LightTableEvent(CRhinoEventWatcher::light_modified, m_doc.m_light_table, index, &old);
    });
    return added;
}

// ----------------------------------------------------------------------------------------------
// Views

CRhinoView& DocumentEditor::addView(const wchar_t* name, const ON_Viewport& viewport)
{
    auto view = std::make_unique<CRhinoView>();
    DA::viewport(*view) = viewport;
    DA::viewportName(*view) = ON_wString(name);
    DA::setDocument(*view, &m_doc);
    CRhinoView& added = *view;
    DA::views(m_doc).push_back(std::move(view));
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnCreateView(&added); });
    return added;
}

void DocumentEditor::setActiveView(CRhinoView* view)
{
    if (view && view->GetDocument() != &m_doc)
        refuse("the view belongs to another document");
    DA::activeView(m_doc) = view;
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnSetActiveView(view); });
}

void DocumentEditor::setViewport(CRhinoView& view, const ON_Viewport& viewport)
{
    if (view.GetDocument() != &m_doc)
        refuse("the view belongs to another document");
    DA::viewport(view) = viewport;
    notifyViewModified(&view);
}

void DocumentEditor::addNamedView(const ON_3dmView& view)
{
    DA::namedViews(m_doc).push_back(std::make_unique<ON_3dmView>(view));
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

} // namespace rhinohost
