// Layers, groups, materials and texture mappings.
#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "EditorSupport.h"
#include "RhRdkDocument.h"
#include "rhinoHost/RenderContent.h"

namespace rhinohost {

using namespace editing;

namespace {

// What adding, modifying, deleting and undeleting need to know of one table: its entry and record
// types, how it is found, counted and read, where its records are stored and how its watchers are
// told.
struct Layers {
    using Entry = ON_Layer;
    using Record = CRhinoLayer;
    // Used in refusal messages, for example in the refusal for a layer id that the document
    // already has.
    static constexpr const char* noun = "layer";
    static constexpr auto added = CRhinoEventWatcher::layer_added;
    static constexpr auto modified = CRhinoEventWatcher::layer_modified;
    static constexpr auto deleted = CRhinoEventWatcher::layer_deleted;
    static constexpr auto undeleted = CRhinoEventWatcher::layer_undeleted;

    static CRhinoLayerTable& table(CRhinoDoc& doc) { return doc.m_layer_table; }
    static TableSlots<CRhinoLayer>& slots(CRhinoDoc& doc) { return DA::layers(doc); }
    static int count(const CRhinoLayerTable& table) { return table.LayerCount(); }
    static int find(const CRhinoLayerTable& table, const ON_UUID& id) { return table.FindLayerFromId(id, false); }
    // The layer table hands out records by reference and the group table by pointer (see
    // Groups::at), so at hides that difference from the templates.
    static const CRhinoLayer& at(const CRhinoLayerTable& table, int index) { return table[index]; }
    // Layers are named by their names in the editor's refusals.
    static std::string name(const CRhinoLayer& layer, int) { return "layer " + quoted(layer.Name()); }
    static void notify(CRhinoEventWatcher::layer_event event, const CRhinoLayerTable& table, int index,
                       const ON_Layer* old)
    {
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.LayerTableEvent(event, table, index, old); });
    }
};

// Groups are called by index in refusals, for example group 4, since name ignores the record.
struct Groups {
    using Entry = ON_Group;
    using Record = CRhinoGroup;
    static constexpr const char* noun = "group";
    static constexpr auto added = CRhinoEventWatcher::group_added;
    static constexpr auto modified = CRhinoEventWatcher::group_modified;
    static constexpr auto deleted = CRhinoEventWatcher::group_deleted;
    static constexpr auto undeleted = CRhinoEventWatcher::group_undeleted;

    static CRhinoGroupTable& table(CRhinoDoc& doc) { return doc.m_group_table; }
    static TableSlots<CRhinoGroup>& slots(CRhinoDoc& doc) { return DA::groups(doc); }
    static int count(const CRhinoGroupTable& table) { return table.GroupCount(); }
    static int find(const CRhinoGroupTable& table, const ON_UUID& id) { return table.FindGroup(id, false); }
    static const CRhinoGroup& at(const CRhinoGroupTable& table, int index) { return *table[index]; }
    static std::string name(const CRhinoGroup&, int index) { return "group " + std::to_string(index); }
    static void notify(CRhinoEventWatcher::group_event event, const CRhinoGroupTable& table, int index,
                       const ON_Group* old)
    {
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.GroupTableEvent(event, table, index, old); });
    }
};

// Materials lack deleted, undeleted and name, so they can go through addEntry and modifyEntry but
// not through markDeleted.
struct Materials {
    using Entry = ON_Material;
    using Record = CRhinoMaterial;
    static constexpr const char* noun = "material";
    static constexpr auto added = CRhinoEventWatcher::material_added;
    static constexpr auto modified = CRhinoEventWatcher::material_modified;

    static CRhinoMaterialTable& table(CRhinoDoc& doc) { return doc.m_material_table; }
    static TableSlots<CRhinoMaterial>& slots(CRhinoDoc& doc) { return DA::materials(doc); }
    static int count(const CRhinoMaterialTable& table) { return table.MaterialCount(); }
    static int find(const CRhinoMaterialTable& table, const ON_UUID& id) { return table.FindMaterial(id, false); }
    static const CRhinoMaterial& at(const CRhinoMaterialTable& table, int index) { return table[index]; }
    static void notify(CRhinoEventWatcher::material_event event, const CRhinoMaterialTable& table, int index,
                       const ON_Material* old)
    {
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.MaterialTableEvent(event, table, index, old); });
    }
};

// Texture mappings are named by index in refusals, as groups are.
struct TextureMappings {
    using Entry = ON_TextureMapping;
    using Record = CRhinoTextureMapping;
    static constexpr const char* noun = "texture mapping";
    static constexpr auto added = CRhinoEventWatcher::texture_mapping_added;
    static constexpr auto modified = CRhinoEventWatcher::texture_mapping_modified;
    static constexpr auto deleted = CRhinoEventWatcher::texture_mapping_deleted;
    static constexpr auto undeleted = CRhinoEventWatcher::texture_mapping_undeleted;

    static CRhinoTextureMappingTable& table(CRhinoDoc& doc) { return doc.m_texture_mapping_table; }
    static TableSlots<CRhinoTextureMapping>& slots(CRhinoDoc& doc) { return DA::mappings(doc); }
    static int count(const CRhinoTextureMappingTable& table) { return table.TextureMappingCount(); }
    static int find(const CRhinoTextureMappingTable& table, const ON_UUID& id)
    {
        return table.FindTextureMapping(id, false);
    }
    static const CRhinoTextureMapping& at(const CRhinoTextureMappingTable& table, int index) { return table[index]; }
    static std::string name(const CRhinoTextureMapping&, int index) { return "texture mapping " + std::to_string(index); }
    static void notify(CRhinoEventWatcher::texture_mapping_event event, const CRhinoTextureMappingTable& table,
                       int index, const ON_TextureMapping* old)
    {
        forEachEventWatcher([&](CRhinoEventWatcher& w) { w.TextureMappingTableEvent(event, table, index, old); });
    }
};

// Publishes entry as a new record under its own id (a fresh one when it has none), then tells the
// watchers. check runs once the id is known to be free; setUp finishes the record before anyone
// can read it.
template <typename T, typename Check, typename SetUp>
int addEntry(CRhinoDoc& doc, const typename T::Entry& entry, Check&& check, SetUp&& setUp)
{
    // The id test comes before check, so a clashing id is reported ahead of any other fault in the
    // entry.
    auto& table = T::table(doc);
    const ON_UUID id = freshId(entry);
    if (T::find(table, id) >= 0)
        refuse(std::string("the document has a ") + T::noun + " with id " + text(id) + " already");
    check();
    auto record = std::make_unique<typename T::Record>(entry);
    record->SetId(id);
    // The index is the count before appending, for example 5 for a table of five entries. The
    // caller gets the index that append returns.
    record->SetIndex(T::count(table));
    // setUp runs before append, while the record is still held only by this call.
    setUp(*record);
    const int index = T::slots(doc).append(std::move(record));
    T::notify(T::added, table, index, nullptr);
    return index;
}

// Publishes entry in place of the record at index, keeping its id, index and deleted state, and
// tells the watchers with the old settings. check runs on the current record once the id is
// known to be kept.
template <typename T, typename Check, typename SetUp>
void modifyEntry(CRhinoDoc& doc, int index, const typename T::Entry& entry, Check&& check, SetUp&& setUp)
{
    auto& table = T::table(doc);
    checkIndex(index, T::count(table), T::noun);
    const auto& current = T::at(table, index);
    // A nil id in entry keeps the current id; any other id must equal it.
    if (ON_UuidIsNotNil(entry.Id()) && entry.Id() != current.Id())
        refuse(std::string("a ") + T::noun + "'s id cannot change");
    // check sees the current record, so a rule can compare old and new, as the ancestor walk in
    // modifyLayer does.
    check(current);
    // Copies only the Entry part of the current record; this is what the watchers receive as the
    // old settings.
    const typename T::Entry old = current;
    auto record = std::make_unique<typename T::Record>(entry);
    record->SetId(current.Id());
    record->SetIndex(index);
    record->SetDeleted(current.IsDeleted());
    // setUp gets current so that record-only state, such as a layer's reference flag, can be
    // carried over.
    setUp(*record, current);
    T::slots(doc).replace(index, std::move(record));
    T::notify(T::modified, table, index, &old);
}

// Publishes a copy of the record at index with its deleted state changed, and tells the watchers
// (with the old settings when deleting). check runs on the current record before anything changes.
template <typename T, typename Check>
void markDeleted(CRhinoDoc& doc, int index, bool deleted, Check&& check)
{
    auto& table = T::table(doc);
    checkIndex(index, T::count(table), T::noun);
    const auto& current = T::at(table, index);
    // Asking for the state the record already has is refused; for example, deleting a deleted
    // layer named A gives the message that layer A is deleted already.
    if (current.IsDeleted() == deleted)
        refuse(T::name(current, index) + (deleted ? " is deleted already" : " is not deleted"));
    check(current);
    const typename T::Entry old = current;
    auto record = std::make_unique<typename T::Record>(current);
    record->SetDeleted(deleted);
    T::slots(doc).replace(index, std::move(record));
    // Only deletions pass the old settings; undeletions pass null.
    T::notify(deleted ? T::deleted : T::undeleted, table, index, deleted ? &old : nullptr);
}

// Accepts any arguments, so it serves as check for addEntry (no arguments) and for modifyEntry and
// markDeleted (the current record).
constexpr auto nothingToCheck = [](const auto&...) {};
// Likewise fits setUp whether it is called with one argument or two.
constexpr auto nothingToSetUp = [](auto&...) {};
// Clears the deleted flag on a new record and ignores any extra arguments.
constexpr auto notDeleted = [](auto& record, const auto&...) { record.SetDeleted(false); };

} // namespace

// ----------------------------------------------------------------------------------------------
// Layers

int DocumentEditor::addLayer(const ON_Layer& layer, bool reference)
{
    // Here the name test comes first, before the id test inside addEntry; modifyLayer tests the
    // name only after the id.
    if (layer.Name().IsEmpty())
        refuse("a layer needs a name");
    const auto& table = m_doc.m_layer_table;
    return addEntry<Layers>(
        m_doc, layer,
        [&] {
            // A nil parent id is allowed; any other parent id must be found in the layer table.
            if (ON_UuidIsNotNil(layer.ParentLayerId()) && table.FindLayerFromId(layer.ParentLayerId(), true) < 0)
                refuse("parent layer " + text(layer.ParentLayerId()) + " is not in the layer table");
            // -1 is let through unchecked; any other value must index the material table.
            if (layer.RenderMaterialIndex() != -1)
                checkIndex(layer.RenderMaterialIndex(), m_doc.m_material_table.MaterialCount(), "material");
        },
        [&](CRhinoLayer& record) {
            // The reference flag comes from the caller here, while modifyLayer keeps the current
            // one.
            DA::setTable(record, &m_doc.m_layer_table);
            DA::setReference(record, reference);
        });
}

void DocumentEditor::modifyLayer(int layerIndex, const ON_Layer& layer)
{
    const auto& table = m_doc.m_layer_table;
    modifyEntry<Layers>(
        m_doc, layerIndex, layer,
        [&](const CRhinoLayer& current) {
            if (layer.Name().IsEmpty())
                refuse("a layer needs a name");
            if (layer.RenderMaterialIndex() != -1)
                checkIndex(layer.RenderMaterialIndex(), m_doc.m_material_table.MaterialCount(), "material");
            // The new parent must not be the layer itself or one of its descendants.
            for (ON_UUID parent = layer.ParentLayerId(); ON_UuidIsNotNil(parent);) {
                // For example, giving layer A the parent B while B's parent is A: the walk visits
                // B, then reaches A, which is current, and refuses.
                if (parent == current.Id())
                    refuse("layer \"" + ON_String(current.Name()).str() + "\" cannot be its own ancestor");
                const int parentIndex = table.FindLayerFromId(parent, false);
                if (parentIndex < 0)
                    refuse("parent layer " + text(parent) + " is not in the layer table");
                // Steps to the next ancestor; the walk ends at a layer whose parent id is nil.
                parent = table[parentIndex].ParentLayerId();
            }
        },
        [&](CRhinoLayer& record, const CRhinoLayer& current) {
            DA::setTable(record, &m_doc.m_layer_table);
            DA::setReference(record, current.IsReference());
        });
}

void DocumentEditor::deleteLayer(int layerIndex)
{
    const auto& table = m_doc.m_layer_table;
    // A layer can be deleted only when it is not current, holds no objects, carries no live lights
    // and has no live sub-layers. Deleted lights and deleted sub-layers do not count.
    markDeleted<Layers>(m_doc, layerIndex, true, [&](const CRhinoLayer& current) {
        const std::string name = Layers::name(current, layerIndex);
        if (layerIndex == table.CurrentLayerIndex())
            refuse(name + " is the current layer");
        ON_SimpleArray<CRhinoObject*> objects;
        if (m_doc.LookupObject(current, objects) > 0)
            refuse(name + " has objects");
        // Lights are matched by their layer index in a separate scan of the light table.
        for (int i = 0; i < m_doc.m_light_table.LightCount(); ++i) {
            const CRhinoLight& light = m_doc.m_light_table[i];
            if (!light.IsDeleted() && light.Attributes().m_layer_index == layerIndex)
                refuse(name + " has lights");
        }
        for (int i = 0; i < table.LayerCount(); ++i)
            if (!table[i].IsDeleted() && table[i].ParentLayerId() == current.Id())
                refuse(name + " has sub-layers");
    });
}

void DocumentEditor::undeleteLayer(int layerIndex) { markDeleted<Layers>(m_doc, layerIndex, false, nothingToCheck); }

// Gives each listed layer a sort index equal to its position in order. For example, order {2, 0}
// gives layer 2 sort index 0 and layer 0 sort index 1. Table indices do not move, and unlisted
// layers keep their sort index.
void DocumentEditor::sortLayers(const std::vector<int>& order)
{
    auto& table = m_doc.m_layer_table;
    std::set<int> seen;
    // The whole list is checked before any record is replaced, so a bad or repeated index refuses
    // the call with nothing sorted.
    for (int index : order) {
        checkIndex(index, table.LayerCount(), "layer");
        if (!seen.insert(index).second)
            refuse("layer " + std::to_string(index) + " is listed twice");
    }
    for (size_t position = 0; position < order.size(); ++position) {
        auto record = std::make_unique<CRhinoLayer>(table[order[position]]);
        record->SetSortIndex(static_cast<int>(position));
        // Each record is replaced without a modified event of its own; one sorted event follows
        // for the whole table.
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
    // A deleted layer cannot become current; this pairs with deleteLayer refusing to delete the
    // current layer.
    if (table[layerIndex].IsDeleted())
        refuse("layer " + std::to_string(layerIndex) + " is deleted");
    DA::currentLayer(m_doc).store(layerIndex);
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LayerTableEvent(CRhinoEventWatcher::layer_current, table, layerIndex, nullptr);
    });
}

void DocumentEditor::setLayerManagerSelection(const std::vector<int>& layerIndices)
{
    // Indices are only range-checked: duplicates and deleted layers are accepted, and no watcher
    // is told.
    for (int index : layerIndices)
        checkIndex(index, m_doc.m_layer_table.LayerCount(), "layer");
    DA::layerManagerSelection(m_doc) = layerIndices;
}

// No watcher is told of this change either.
void DocumentEditor::setLayerManagerVisible(bool visible) { DA::layerManagerVisible(m_doc) = visible; }

// ----------------------------------------------------------------------------------------------
// Groups

int DocumentEditor::addGroup(const ON_Group& group)
{
    // A new group is made live and belongs to this document whatever its entry says.
    return addEntry<Groups>(m_doc, group, nothingToCheck, [&](CRhinoGroup& record) {
        record.SetDeleted(false);
        DA::setDocument(record, &m_doc);
    });
}

void DocumentEditor::modifyGroup(int groupIndex, const ON_Group& group)
{
    // The document is set again on each new record, since the record is built from group rather
    // than copied from current.
    modifyEntry<Groups>(m_doc, groupIndex, group, nothingToCheck,
                        [&](CRhinoGroup& record, const CRhinoGroup&) { DA::setDocument(record, &m_doc); });
}

void DocumentEditor::deleteGroup(int groupIndex) { markDeleted<Groups>(m_doc, groupIndex, true, nothingToCheck); }

void DocumentEditor::undeleteGroup(int groupIndex) { markDeleted<Groups>(m_doc, groupIndex, false, nothingToCheck); }

// ----------------------------------------------------------------------------------------------
// Materials and texture mappings

int DocumentEditor::addMaterial(const ON_Material& material)
{
    // notDeleted makes the new material live whatever its entry says.
    return addEntry<Materials>(m_doc, material, nothingToCheck, notDeleted);
}

void DocumentEditor::modifyMaterial(int materialIndex, const ON_Material& material)
{
    modifyEntry<Materials>(m_doc, materialIndex, material, nothingToCheck, nothingToSetUp);
}

// Updates a render material and every material table entry linked to it by instance id. When no
// entry is linked, only the render material is attached.
void DocumentEditor::modifyRenderMaterial(std::shared_ptr<CRhRdkMaterial> material)
{
    if (!material)
        refuse("no render material was given");
    const ON_UUID id = material->InstanceId();
    // The default material is refused by its id before the list lookup.
    if (id == uuidDefaultMaterialInstance)
        refuse("the default material cannot be changed");
    // The id must be found in the document's render material list, and what is found there must be
    // a material.
    if (!dynamic_cast<const CRhRdkMaterial*>(CRhRdkDocument::Get(m_doc).MaterialList().Find(id)))
        refuse("there is no render material " + text(id) + " in the document's material list");

    // The render material first, so that whoever hears of a table entry finds the new one.
    RenderContentAccess::attachMaterial(m_doc, material);
    const auto& table = m_doc.m_material_table;
    for (int index = 0; index < table.MaterialCount(); ++index) {
        const CRhinoMaterial& current = table[index];
        // Several entries may link to one render material; each one is rebuilt and announced on
        // its own.
        if (current.RdkMaterialInstanceId() != id)
            continue;
        ON_Material renewed;
        material->ToOnMaterial(renewed);
        // Settings come from the render material, but id, name and the link stay those of the
        // table entry, so modifyEntry's id test passes.
        renewed.SetId(current.Id());
        renewed.SetName(current.Name());
        renewed.SetRdkMaterialInstanceId(id);
        modifyEntry<Materials>(m_doc, index, renewed, nothingToCheck, nothingToSetUp);
    }
}

int DocumentEditor::addTextureMapping(const ON_TextureMapping& mapping)
{
    return addEntry<TextureMappings>(m_doc, mapping, nothingToCheck, notDeleted);
}

void DocumentEditor::modifyTextureMapping(int index, const ON_TextureMapping& mapping)
{
    modifyEntry<TextureMappings>(m_doc, index, mapping, nothingToCheck, nothingToSetUp);
}

void DocumentEditor::deleteTextureMapping(int index) { markDeleted<TextureMappings>(m_doc, index, true, nothingToCheck); }

void DocumentEditor::undeleteTextureMapping(int index)
{
    markDeleted<TextureMappings>(m_doc, index, false, nothingToCheck);
}

} // namespace rhinohost
