/*
 * Applies changes to a document's settings and objects. Public methods check their input with
 * refuse first, then update the objects and the document's order and id map through
 * DocumentAccess. The document lock is held for writing only around those shared containers. Event
 * watchers are told through forEachEventWatcher after the lock is released. Lights and block
 * definition members are routed to replaceLight and the member helpers, whose notifications belong
 * to their tables. No object is freed here: deleted, purged and replaced objects stay stored.
 */
#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <utility>

#include "EditorSupport.h"
#include "rhinoHost/Notifications.h"
#include "rhinoSdkView.h"

namespace rhinohost {

using namespace editing;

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
    // Validated before the lock is taken, so refuse never runs while the document lock is held.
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
    // A layer index is always checked and must name a layer that is not deleted.
    const int layers = m_doc.m_layer_table.LayerCount();
    checkIndex(attributes.m_layer_index, layers, "layer");
    if (m_doc.m_layer_table[attributes.m_layer_index].IsDeleted())
        refuse("layer " + std::to_string(attributes.m_layer_index) + " is deleted");
    // A material index of -1 skips the range check; any other value must lie within the material
    // table.
    if (attributes.m_material_index != -1)
        checkIndex(attributes.m_material_index, m_doc.m_material_table.MaterialCount(), "material");
    const auto source = attributes.MaterialSource();
    // Any source other than layer, object or parent is refused, whatever other values the enum
    // holds.
    if (source != ON::material_from_layer && source != ON::material_from_object && source != ON::material_from_parent)
        refuse("material source " + std::to_string(int(source)) + " is not 0 (layer), 1 (object) or 3 (parent)");
    ON_SimpleArray<int> groups;
    attributes.GetGroupList(groups);
    for (int group : groups)
        checkIndex(group, m_doc.m_group_table.GroupCount(), "group");
}

void DocumentEditor::checkObject(const CRhinoObject& object) const
{
    // The object must report this document, must not be purged, and the id map must still point at
    // this exact object. The last test rejects a replaced original, whose id now maps to its
    // replacement.
    if (object.Document() != &m_doc || DA::isPurged(object) || m_doc.LookupObject(object.Id()) != &object)
        refuse("object " + text(object.Id()) + " is not a current object of this document");
}

void DocumentEditor::checkNoCycle(const ON_UUID& containerId, const CRhinoObject& member) const
{
    // Only block references can close a cycle; every other member returns here.
    const auto* reference = CRhinoInstanceObject::Cast(&member);
    if (!reference)
        return;
    if (reference->InstanceDefinitionId() == containerId)
        refuse("block definition " + text(containerId) + " would contain itself");
    // A cycle would come back to the container through a reference to it; when no object ever
    // named it (a definition being added after the ones it contains), there is none to search for.
    // This keeps building a chain of nested definitions linear.
    if (!DA::mayBeReferenced(m_doc, containerId))
        return;
    const auto& table = m_doc.m_instance_definition_table;
    // Depth-first walk over definitions reachable from the member's definition, following the
    // block references in each one. seen stops a definition from being expanded twice: if B and C
    // both reference D, D is walked once.
    std::vector<ON_UUID> pending{reference->InstanceDefinitionId()};
    std::set<ON_UUID> seen;
    while (!pending.empty()) {
        const ON_UUID id = pending.back();
        pending.pop_back();
        if (id == containerId)
            refuse("block definition " + text(containerId) + " would contain itself");
        if (!seen.insert(id).second)
            continue;
        // A definition that cannot be looked up is null and adds no further ids.
        const CRhinoInstanceDefinition* definition = table[table.FindInstanceDefinition(id, false)];
        for (int i = 0; definition && i < definition->ObjectCount(); ++i)
            if (const auto* nested = CRhinoInstanceObject::Cast(definition->Object(i)))
                pending.push_back(nested->InstanceDefinitionId());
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
    CRhinoObject& added = storeObject(std::move(object), attributes, false);
    // Watchers are told only after the object is stored and listed in the id map, so a lookup made
    // from OnAddObject finds it.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    return added;
}

// When definitionMember is true, the object gets an id, an owner and an id map entry but stays out
// of the object order, so iterators never yield it.
CRhinoObject& DocumentEditor::storeObject(std::unique_ptr<CRhinoObject> object,
                                          const ON_3dmObjectAttributes& attributes, bool definitionMember)
{
    ON_3dmObjectAttributes own = attributes;
    // A nil id gets a fresh one; a given id must not already belong to an object of the document.
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = ON_CreateUuid();
    else if (m_doc.LookupObject(own.m_uuid))
        refuse("the document has an object with id " + text(own.m_uuid) + " already");
    // Attributes, document and flags are all set before the object enters the order and id map
    // under the lock, so a reader that finds it there sees them set.
    DA::setAttributes(*object, own);
    DA::setDocument(*object, &m_doc);
    DA::setDeleted(*object, false);
    DA::setInstanceDefinitionGeometry(*object, definitionMember);
    CRhinoObject& added = *object;
    DA::store(m_doc, std::move(object));
    // Held until return, covering both the order and the id map update.
    std::unique_lock lock(DA::lock(m_doc));
    if (!definitionMember)
        DA::appendToOrder(m_doc, added);
    DA::objectsById(m_doc)[added.Id()] = &added;
    return added;
}

// Deleting only sets a flag: the object stays in the order and id map, which lets undeleteObject
// bring it back.
void DocumentEditor::deleteObject(const CRhinoObject& object)
{
    checkObject(object);
    if (object.IsDeleted())
        refuse("object " + text(object.Id()) + " is deleted already");
    // Members of a block definition are removed from their definition instead of being flagged.
    if (object.IsInstanceDefinitionGeometry()) {
        removeInstanceDefinitionMember(object);
        return;
    }
    auto& target = const_cast<CRhinoObject&>(object);
    DA::setDeleted(target, true);
    DA::selection(target).store(0);
    if (auto* light = dynamic_cast<CRhinoLight*>(&target)) {
        // A copy of the light record is passed to watchers as the old value.
        const ON_Light old = light->Light();
        forEachEventWatcher([&](CRhinoEventWatcher& w) {
            w.LightTableEvent(CRhinoEventWatcher::light_deleted, m_doc.m_light_table, light->LightIndex(), &old);
        });
        return;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, target); });
}

// Selection is not restored, because deletion cleared it.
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

// Unlike deletion, this takes the object out of the order and id map for good. The object remains
// in the store, so watchers still receive a live reference.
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
        DA::removeFromOrder(m_doc, target);
        DA::objectsById(m_doc).erase(target.Id());
    }
    // Set after removal; from then on checkObject refuses the object on every call.
    DA::setPurged(target);
    DA::selection(target).store(0);
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnPurgeObject(m_doc, target); });
}

// The replacement takes the old attributes, including m_uuid, so the id map entry is overwritten
// to point at it. Reference status and selection carry over from the old object.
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
        // Released before newLight, which points to the same object, is wrapped, so the object has
        // exactly one owner.
        replacement.release();
        return replaceLight(*light, std::unique_ptr<CRhinoLight>(newLight));
    }
    if (dynamic_cast<const CRhinoLight*>(replacement.get()))
        refuse("an object is not replaced by a light");
    if (object.IsInstanceDefinitionGeometry())
        return replaceMember(object, std::move(replacement));

    auto& old = const_cast<CRhinoObject&>(object);
    DA::setAttributes(*replacement, old.Attributes());
    DA::setDocument(*replacement, &m_doc);
    DA::setDeleted(*replacement, false);
    DA::setReference(*replacement, old.IsReference());
    // as_const picks the overload that loads the old object's selection as an int.
    DA::selection(*replacement).store(DA::selection(std::as_const(old)));
    CRhinoObject& added = *replacement;
    DA::store(m_doc, std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::replaceInOrder(m_doc, old, added);
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    // The replaced object lives on as a deleted one, as in Rhino's undo record.
    DA::setDeleted(old, true);
    DA::selection(old).store(0);
    // Three separate passes over the watchers: every watcher sees the replacement before any of
    // them sees the delete or the add.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnReplaceObject(m_doc, old, added); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(m_doc, old); });
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(m_doc, added); });
    return added;
}

// The transform is applied to a duplicate and swapped in through replaceObject. A failed transform
// leaves the document unchanged, and the returned reference is the new object.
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
    // A nil id in the new record means keep the object's id; any other id must equal it.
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
            // The light's name is also written into its record, so the record and the attributes
            // agree.
            DA::lightRecord(*light).SetLightName(own.m_name.Array());
            changed.release();
            replaceLight(static_cast<const CRhinoLight&>(object), std::unique_ptr<CRhinoLight>(light));
        } else {
            replaceMember(object, std::move(changed));
        }
        return;
    }
    auto& target = const_cast<CRhinoObject&>(object);
    // A copy of the previous attributes is handed to watchers after the new ones are in place.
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
    // Clears only the given type's bit, so that mesh is retired and the others stay. For example,
    // with render and analysis meshes present and render_mesh given, only the analysis mesh
    // remains.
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

// Works on a snapshot of the order taken under a shared lock. Each selection is cleared with an
// atomic exchange, so only objects that were selected are counted: 10 objects with 3 selected
// report 3. Definition members and purged objects are not in the order, so they are left alone.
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

} // namespace rhinohost
