// The tables of a scene file: units, materials, render contents, layers, texture mappings, groups.
#include <set>

#include "RenderContentJson.h"
#include "SceneBuild.h"
#include "SceneNames.h"

// Leaves the document's units as they are when the file has no units key.
void SceneBuild::units()
{
    const auto node = m_root.get("units");
    if (!node)
        return;
    ON_UnitSystem units;
    // An object gives a custom unit system with its meters per unit. Otherwise the value is a name
    // from scene::unitNames.
    if (node->json().is_object()) {
        node->requireObject({"metersPerUnit"});
        units.SetCustomUnitSystem(node->at("metersPerUnit").number());
    } else {
        const int choice = node->choice(scene::unitNames);
        // Choice 13 becomes Unset. Any other position is cast directly, so the names must sit at
        // their enum values.
        units.SetUnitSystem(choice == 13 ? ON::LengthUnitSystem::Unset : static_cast<ON::LengthUnitSystem>(choice));
    }
    m_editor.setModelUnits(units);
}

// A colour that is missing keeps ON_Material's own value. Transparency and reflectivity default to
// 0.
void SceneBuild::materials()
{
    const auto list = m_root.get("materials");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        node.requireObject({"id", "name", "diffuse", "emission", "transparency", "reflectivity"});
        ON_Material material;
        material.SetId(node.uuid("id"));
        material.SetName(node.wstring("name", L"").c_str());
        if (const auto c = node.get("diffuse"))
            material.SetDiffuse(c->color());
        if (const auto c = node.get("emission"))
            material.SetEmission(c->color());
        material.SetTransparency(node.number("transparency", 0.0));
        material.SetReflectivity(node.number("reflectivity", 0.0));
        edit(node, [&] { return m_editor.addMaterial(material); });
    }
}

// Render content goes straight into the document through readRenderContent(), not through the
// editor.
void SceneBuild::renderContent()
{
    const auto section = m_root.get("renderContent");
    if (!section)
        return;
    rhinoimport::readRenderContent(*section, m_doc);
}

void SceneBuild::layers()
{
    const auto list = m_root.get("layers");
    // A file without layers still gets one layer named Default, so the document is never left
    // without a layer.
    if (!list) {
        m_editor.addLayer([] {
            ON_Layer layer;
            layer.SetName(L"Default");
            return layer;
        }());
        return;
    }
    const int count = static_cast<int>(list->size());
    // An empty list is refused, unlike a missing one.
    if (count == 0)
        list->fail("a document has at least one layer");
    // Parents by index; a parent may come after its child, but the tree has no cycle.
    std::vector<int> parents(static_cast<size_t>(count), -1);
    std::vector<ON_UUID> ids(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const JsonNode node = list->at(size_t(i));
        node.requireObject({"id", "name", "parent", "visible", "modelVisible", "locked", "material", "sortIndex",
                            "reference", "deleted"});
        if (const auto parent = node.get("parent"))
            parents[size_t(i)] = parent->index(count, "layer", true);
        // Every id is settled before any layer is added, so a child can be given the id of a
        // parent that comes later.
        ids[size_t(i)] = ON_UuidIsNil(node.uuid("id")) ? ON_CreateUuid() : node.uuid("id");
    }
    // Walks up from each layer; a walk that meets its own trail has found a cycle, one that meets
    // a layer known to reach the top stops there.
    std::vector<int> reachesTop(static_cast<size_t>(count), 0);
    std::vector<int> trail(static_cast<size_t>(count), -1);
    // Each walk marks its trail with its start index. Example: if layer 0's parent is 1 and layer
    // 1's parent is 0, the walk from 0 marks 0, then 1, then meets 0 again and fails on layer 0's
    // parent. A parent equal to the layer itself fails the same way.
    for (int i = 0; i < count; ++i) {
        std::vector<int> walked;
        // A walk ends at the top (parent -1) or at a layer already known to reach it, so each
        // layer is walked about once.
        for (int l = i; l >= 0 && !reachesTop[size_t(l)]; l = parents[size_t(l)]) {
            if (trail[size_t(l)] == i)
                list->at(size_t(l)).at("parent").fail("the layer would be its own ancestor");
            trail[size_t(l)] = i;
            walked.push_back(l);
        }
        for (int l : walked)
            reachesTop[size_t(l)] = 1;
    }
    std::vector<int> laterParents;
    for (int i = 0; i < count; ++i) {
        const JsonNode node = list->at(size_t(i));
        ON_Layer layer;
        layer.SetId(ids[size_t(i)]);
        layer.SetName(node.at("name").wstring().c_str());
        layer.SetVisible(node.boolean("visible", true));
        layer.SetModelVisible(node.boolean("modelVisible", true));
        layer.SetLocked(node.boolean("locked", false));
        layer.SetSortIndex(node.integer("sortIndex", -1));
        if (const auto material = node.get("material"))
            layer.SetRenderMaterialIndex(material->index(m_doc.m_material_table.MaterialCount(), "material", true));
        const int parent = parents[size_t(i)];
        // A parent that comes later is not in the document yet, so that link is deferred until all
        // layers exist. A parent equal to i never gets this far.
        if (parent >= 0 && parent < i)
            layer.SetParentLayerId(ids[size_t(parent)]);
        else if (parent > i)
            laterParents.push_back(i);
        edit(node, [&] { return m_editor.addLayer(layer, node.boolean("reference", false)); });
    }
    for (int i : laterParents) {
        // Copies the layer that was added at index i, which relies on file index i being table
        // index i.
        ON_Layer layer = m_doc.m_layer_table[i];
        layer.SetParentLayerId(ids[size_t(parents[size_t(i)])]);
        edit(list->at(size_t(i)), [&] {
            m_editor.modifyLayer(i, layer);
            return 0;
        });
    }
}

void SceneBuild::mappings()
{
    const auto list = m_root.get("textureMappings");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        node.requireObject({"id", "name", "type", "capped", "pxyz", "nxyz", "uvw", "deleted"});
        ON_TextureMapping mapping;
        mapping.SetId(node.uuid("id"));
        mapping.SetName(node.wstring("name", L"").c_str());
        // Mapping type names start at enum value 1, hence + 1. The writer subtracts the same 1.
        mapping.m_type = static_cast<ON_TextureMapping::TYPE>(node.at("type").choice(scene::mappingTypeNames) + 1);
        mapping.m_bCapped = node.boolean("capped", false);
        // A transform that is missing keeps the default from ON_TextureMapping.
        if (const auto x = node.get("pxyz"))
            mapping.m_Pxyz = x->xform();
        if (const auto x = node.get("nxyz"))
            mapping.m_Nxyz = x->xform();
        if (const auto x = node.get("uvw"))
            mapping.m_uvw = x->xform();
        edit(node, [&] { return m_editor.addTextureMapping(mapping); });
    }
}

void SceneBuild::groups()
{
    const auto list = m_root.get("groups");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        node.requireObject({"id", "name", "hidden", "deleted"});
        ON_Group group;
        group.SetId(node.uuid("id"));
        group.SetName(node.wstring("name", L"").c_str());
        group.SetHidden(node.boolean("hidden", false));
        edit(node, [&] { return m_editor.addGroup(group); });
    }
}
