// Layers, groups, materials and texture mappings.
#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <utility>

#include "EditorSupport.h"

namespace rhinohost {

using namespace editing;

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

} // namespace rhinohost
