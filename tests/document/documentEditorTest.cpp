// Each edit of a document sends exactly its notifications, in order, with the designed arguments.
#include <gmock/gmock.h>

#include "DocumentFixture.h"
#include "RhRdkBasicMaterial.h"
#include "SceneWriter.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RenderContent.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const ON_UUID kOtherRenderer = ON_UuidFromString("5b4c3d2e-1f00-4a11-8b22-333344445555");

// Serializes the user data into a byte buffer so two modifier records can be compared by what they
// write rather than by address. A null pointer writes nothing, so the result is just what an
// unwritten buffer yields.
std::vector<unsigned char> written(const ON_UserData* data)
{
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer archive(ON::archive_mode::write, &buffer);
    if (data)
        data->Write(archive);
    return buffer.Bytes();
}

// Collects the document's undeleted objects, active and reference alike, in the order the iterator
// visits them. Deleted and purged objects are skipped, which is how the tests check both removal
// and position in the document's order.
std::vector<const CRhinoObject*> iterated(CRhinoDoc& doc)
{
    std::vector<const CRhinoObject*> objects;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (const CRhinoObject* o = it.First(); o; o = it.Next())
        objects.push_back(o);
    return objects;
}

} // namespace

// One document goes through add, delete, undelete and purge, and the watcher is cleared between
// steps so that each step's notifications are checked on their own.
TEST_F(DocumentTest, AddDeleteUndeleteAndPurgeNotifyOnceEach)
{
    build.mesh(L"box").curve(L"wire");
    built();
    auto added = std::make_unique<CRhinoMeshObject>(triangle());
    ON_3dmObjectAttributes attributes;
    attributes.m_name = L"tri";
    // The editor takes ownership of the new object and returns the document's object, which must
    // already belong to this document.
    const CRhinoObject& tri = edit.addObject(std::move(added), attributes);
    EXPECT_EQ(tri.Document(), &doc);
    EXPECT_THAT(watcher.lines(), ElementsAre("OnAddObject tri"));

    const CRhinoObject& box = build.object(L"box");
    const ON_UUID id = box.Id();
    watcher.clear();
    edit.deleteObject(box);
    EXPECT_THAT(watcher.lines(), ElementsAre("OnDeleteObject box"));
    // A deleted object is still found by its id, and the iterator passes over it.
    EXPECT_EQ(CRhinoObject::FromId(doc.RuntimeSerialNumber(), id), &box);
    EXPECT_TRUE(box.IsDeleted());
    // Two objects remain visible to the iterator, wire and tri, because box is deleted but not yet
    // purged.
    EXPECT_EQ(iterated(doc).size(), 2u);

    watcher.clear();
    edit.undeleteObject(box);
    EXPECT_THAT(watcher.lines(), ElementsAre("OnUnDeleteObject box"));
    EXPECT_FALSE(box.IsDeleted());

    watcher.clear();
    edit.purgeObject(box);
    // Purging needs no prior delete: wire is purged while still live, and it still gets exactly
    // one notification.
    edit.purgeObject(build.object(L"wire"));
    EXPECT_THAT(watcher.lines(), ElementsAre("OnPurgeObject box", "OnPurgeObject wire"));
    // After purging, both lookups by id fail, unlike after a plain delete.
    EXPECT_EQ(CRhinoObject::FromId(doc.RuntimeSerialNumber(), id), nullptr);
    EXPECT_EQ(doc.LookupObject(id), nullptr);
    // The purged object itself stays readable for whoever still holds it.
    EXPECT_EQ(box.Id(), id);
    // Only the object added at the start of the test is left, since box and wire were purged.
    EXPECT_THAT(iterated(doc), ElementsAre(&tri));
}

// Moving, scaling and giving new geometry are all expected to produce the same three
// notifications, and the replacement keeps the old id.
TEST_F(DocumentTest, ReplacingAnObjectNotifiesReplaceDeleteAndAddWithOneId)
{
    struct Case {
        const char* what;
        std::function<const CRhinoObject&(rhinohost::DocumentEditor&, const CRhinoObject&)> replace;
    };
    const Case cases[] = {
        {"move", [](auto& e, const auto& o) -> const CRhinoObject& {
             return e.transformObject(o, ON_Xform::TranslationTransformation(1, 2, 3));
         }},
        {"scale", [](auto& e, const auto& o) -> const CRhinoObject& {
             return e.transformObject(o, ON_Xform::ScaleTransformation(ON_3dPoint::Origin, 2.0));
         }},
        {"new geometry", [](auto& e, const auto& o) -> const CRhinoObject& {
             return e.replaceObject(o, std::make_unique<CRhinoMeshObject>(triangle()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own document so that positions in the iteration order start the
        // same for every case, while the fixture's watcher still records the notifications.
        CRhinoDoc local;
        rhinohost::DocumentEditor editor(local);
        DocumentBuilder(local).mesh(L"first").mesh(L"box").mesh(L"last").done();
        // Index 1 is box, which sits between first and last, so the test can show that the
        // replacement does not move to the end.
        const CRhinoObject& old = *iterated(local)[1];
        watcher.clear();

        const CRhinoObject& now = c.replace(editor, old);

        // The order is replace, then delete of the old object, then add of the new one. Each entry
        // names the object, and the replace entry names both the old and the new object.
        EXPECT_THAT(watcher.lines(), ElementsAre("OnReplaceObject box box", "OnDeleteObject box", "OnAddObject box"));
        const auto& n = watcher.all();
        EXPECT_EQ(n[0].object, &old);
        EXPECT_EQ(n[0].newObject, &now);
        EXPECT_EQ(n[1].object, &old);
        EXPECT_EQ(n[2].object, &now);
        EXPECT_EQ(now.Id(), old.Id());
        EXPECT_TRUE(old.IsDeleted());
        // The shared id now resolves to the replacement, while the old object stays readable and
        // is marked deleted.
        EXPECT_EQ(CRhinoObject::FromId(local.RuntimeSerialNumber(), old.Id()), &now);
        // The replacement takes the replaced object's place in the document's order, and keeps
        // it when an object before it is purged and the one after it is replaced too.
        EXPECT_EQ(iterated(local)[1], &now);
        // Purging first shifts now to index 0, so index 1 becomes last, and replacing last must
        // leave it after now.
        editor.purgeObject(*iterated(local)[0]);
        const CRhinoObject& last =
            editor.transformObject(*iterated(local)[1], ON_Xform::TranslationTransformation(0, 0, 1));
        EXPECT_THAT(iterated(local), ElementsAre(&now, &last));
    }
}

// Transforming a block reference replaces it with one whose instance transform is the new
// transform applied after the existing one, and the block definition stays the same.
TEST_F(DocumentTest, MovingABlockReferenceComposesItsTransform)
{
    build.definition(L"Chair").mesh(L"seat").endDefinition().instance(L"chair", L"Chair",
                                                                      ON_Xform::TranslationTransformation(5, 0, 0));
    built();
    const CRhinoObject& chair = build.object(L"chair");
    const auto& moved = static_cast<const CRhinoInstanceObject&>(
        edit.transformObject(chair, ON_Xform::ScaleTransformation(ON_3dPoint::Origin, 2.0)));
    EXPECT_THAT(watcher.lines(),
                ElementsAre("OnReplaceObject chair chair", "OnDeleteObject chair", "OnAddObject chair"));
    const ON_Xform expected =
        ON_Xform::ScaleTransformation(ON_3dPoint::Origin, 2.0) * ON_Xform::TranslationTransformation(5, 0, 0);
    EXPECT_EQ(moved.InstanceXform(), expected);
    EXPECT_EQ(moved.InstanceDefinition(), static_cast<const CRhinoInstanceObject&>(chair).InstanceDefinition());
}

// Each case changes one part of a copy of an object's attributes and expects exactly one attribute
// notification whose old and new records are distinct objects holding the before and after values.
TEST_F(DocumentTest, EveryAttributeChangeNotifiesOnceWithASeparateOldRecord)
{
    using Attributes = ON_3dmObjectAttributes;
    // The mapping channels are keyed by the current default render app, so the mapping cases read
    // them back with the same id.
    const ON_UUID renderApp = RhinoApp().GetDefaultRenderApp();
    struct Case {
        const char* what;
        const wchar_t* object;
        std::function<void(Attributes&)> change;
        std::function<void(const Attributes& old, const Attributes& now)> check;
    };
    const Case cases[] = {
        {"name only", L"plain", [](Attributes& a) { a.m_name = L"plain"; a.m_name += L""; },
         [](const Attributes& o, const Attributes& n) { EXPECT_EQ(o.m_name, n.m_name); }},
        {"layer", L"plain", [](Attributes& a) { a.m_layer_index = 1; },
         [](const Attributes& o, const Attributes& n) { EXPECT_EQ(o.m_layer_index, 0); EXPECT_EQ(n.m_layer_index, 1); }},
        {"material source from parent", L"plain", [](Attributes& a) { a.SetMaterialSource(ON::material_from_parent); },
         [](const Attributes& o, const Attributes& n) {
             // A freshly built object takes its material from its layer, so this is the old value
             // the case expects.
             EXPECT_EQ(o.MaterialSource(), ON::material_from_layer);
             EXPECT_EQ(n.MaterialSource(), ON::material_from_parent);
         }},
        {"material index", L"plain", [](Attributes& a) { a.m_material_index = 0; },
         [](const Attributes& o, const Attributes& n) { EXPECT_EQ(o.m_material_index, -1); EXPECT_EQ(n.m_material_index, 0); }},
        {"visibility", L"plain", [](Attributes& a) { a.SetVisible(false); },
         [](const Attributes& o, const Attributes& n) {
             EXPECT_TRUE(o.IsVisible());
             EXPECT_FALSE(n.IsVisible());
             // Turning visibility off must leave the object's space unchanged.
             EXPECT_EQ(o.m_space, n.m_space);
         }},
        {"visibility byte", L"plain", [](Attributes& a) { a.m_space = ON::page_space; },
         [](const Attributes& o, const Attributes& n) {
             EXPECT_EQ(o.m_space, ON::model_space);
             EXPECT_EQ(n.m_space, ON::page_space);
             // Changing the space must not change what IsVisible reports.
             EXPECT_EQ(o.IsVisible(), n.IsVisible());
         }},
        {"top group", L"plain", [](Attributes& a) { a.AddToGroup(0); },
         [](const Attributes& o, const Attributes& n) { EXPECT_EQ(o.TopGroup(), -1); EXPECT_EQ(n.TopGroup(), 0); }},
        {"mapping reference added", L"plain",
         [&](Attributes& a) { a.m_rendering_attributes.AddMappingChannel(renderApp, 1, ON_CreateUuid()); },
         [&](const Attributes& o, const Attributes& n) {
             EXPECT_EQ(o.m_rendering_attributes.MappingRef(renderApp), nullptr);
             EXPECT_NE(n.m_rendering_attributes.MappingRef(renderApp), nullptr);
         }},
        {"mapping reference unchanged", L"rich", [](Attributes& a) { a.m_name = L"rich"; },
         [&](const Attributes& o, const Attributes& n) {
             // Separate records: the references compare equal but never share an address.
             ASSERT_NE(o.m_rendering_attributes.MappingRef(renderApp), nullptr);
             EXPECT_NE(o.m_rendering_attributes.MappingRef(renderApp), n.m_rendering_attributes.MappingRef(renderApp));
             EXPECT_TRUE(*o.m_rendering_attributes.MappingRef(renderApp) == *n.m_rendering_attributes.MappingRef(renderApp));
         }},
        {"modifier added", L"plain", [](Attributes& a) { a.AttachUserData(std::make_unique<ON_ThickeningUserData>()); },
         [](const Attributes& o, const Attributes& n) {
             EXPECT_EQ(o.GetUserData(ON_ThickeningUserData::Uuid()), nullptr);
             EXPECT_NE(ON_ThickeningUserData::Cast(n.GetUserData(ON_ThickeningUserData::Uuid())), nullptr);
         }},
        {"modifier changed", L"rich",
         [](Attributes& a) {
             // rich is built with edge softening, so the cast finds its record and the new setting
             // makes the written bytes differ from the old ones.
             ON_EdgeSofteningUserData::Cast(a.GetUserData(ON_EdgeSofteningUserData::Uuid()))->SetSetting(L"softening", 0.9);
         },
         [](const Attributes& o, const Attributes& n) {
             EXPECT_NE(written(o.GetUserData(ON_EdgeSofteningUserData::Uuid())),
                       written(n.GetUserData(ON_EdgeSofteningUserData::Uuid())));
         }},
        {"modifier removed", L"rich", [](Attributes& a) { a.DetachUserData(ON_EdgeSofteningUserData::Uuid()); },
         [](const Attributes& o, const Attributes& n) {
             EXPECT_NE(o.GetUserData(ON_EdgeSofteningUserData::Uuid()), nullptr);
             EXPECT_EQ(n.GetUserData(ON_EdgeSofteningUserData::Uuid()), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRhinoDoc local;
        rhinohost::DocumentEditor editor(local);
        DocumentBuilder b(local);
        // plain sits on Default with no mapping or modifiers. The Other layer supplies index 1 for
        // the layer case, and Red and G supply the material and group at index 0.
        b.material(L"Red").group(L"G").layer(L"Other").mesh(L"plain").on(L"Default");
        b.mapping(L"M", "plane").mesh(L"rich").mapped(renderApp, 1, L"M").edgeSoftening(0.5).done();
        const CRhinoObject& object = b.object(c.object);
        // The edit starts from a copy of the object's current attributes, so the case's change is
        // the only difference passed to the editor.
        ON_3dmObjectAttributes attributes = object.Attributes();
        c.change(attributes);
        watcher.clear();

        editor.modifyAttributes(object, attributes);

        ASSERT_EQ(watcher.lines().size(), 1u);
        // The expected line names the object in narrow characters, taken from whichever of the two
        // objects the case edits.
        EXPECT_EQ(watcher.lines()[0], "OnModifyObjectAttributes " + std::string(c.object == std::wstring(L"plain") ? "plain" : "rich"));
        const Notification& n = watcher.all()[0];
        EXPECT_EQ(n.object, &object);
        // The old record must not be the object's live attributes, or it would already show the
        // new values when a listener reads it.
        EXPECT_NE(n.oldAttributesAddress, &object.Attributes());
        c.check(*n.oldAttributes, *n.newAttributes);
    }
}

// Hiding and showing an object go through the same attribute edit and produce the same
// notification as any other attribute change.
TEST_F(DocumentTest, HidingAndShowingAnObjectAreAttributeChanges)
{
    build.mesh(L"box");
    built();
    const CRhinoObject& box = build.object(L"box");
    ON_3dmObjectAttributes hidden = box.Attributes();
    hidden.SetVisible(false);
    edit.modifyAttributes(box, hidden);
    EXPECT_FALSE(box.IsVisible());
    ON_3dmObjectAttributes shown = box.Attributes();
    shown.SetVisible(true);
    edit.modifyAttributes(box, shown);
    EXPECT_TRUE(box.IsVisible());
    EXPECT_THAT(watcher.lines(), ElementsAre("OnModifyObjectAttributes box", "OnModifyObjectAttributes box"));
    // The first notification carries the hidden state as its new record, even though the object is
    // visible again by now.
    EXPECT_FALSE(watcher.all()[0].newAttributes->IsVisible());
}

TEST_F(DocumentTest, AMeshUpdateNotifiesWithTheMeshTypeAndTheMeshIsMadeAgain)
{
    // The three mesh-type masks are passed to the builder as they stand, and the third one names
    // only the render mesh.
    build.brep(L"part").meshing(rhinohost::allMeshTypes, rhinohost::allMeshTypes,
                                rhinohost::meshTypeBit(ON::render_mesh));
    built();
    const CRhinoObject& part = build.object(L"part");
    edit.updateObjectMesh(part, ON::render_mesh);
    // The trailing 1 is the mesh type of the notification, ON::render_mesh.
    EXPECT_THAT(watcher.lines(), ElementsAre("OnUpdateObjectMesh part 1"));
    ON_SimpleArray<const ON_Mesh*> meshes;
    // The update throws the render mesh away, so none is found until CreateMeshes makes it again.
    EXPECT_EQ(part.GetMeshes(ON::render_mesh, meshes), 0);
    EXPECT_EQ(part.CreateMeshes(ON::render_mesh, part.GetRenderMeshParameters()), 1);
    EXPECT_EQ(part.GetMeshes(ON::render_mesh, meshes), 1);
}

// The layer event lines read as event code, table index, and old when an old record is attached or
// a dash otherwise. Modify is code 3, and the codes after the loop follow from the calls made
// there.
TEST_F(DocumentTest, LayerEditsNotifyTheirCodesAndOldSettings)
{
    build.material(L"Red").layer(L"A").layer(L"B").layer(L"Child", L"A");
    built();
    const int a = build.layerIndex(L"A");
    struct Case {
        const char* what;
        std::function<void(ON_Layer&)> change;
    };
    const Case modifications[] = {
        {"render material", [](ON_Layer& l) { l.SetRenderMaterialIndex(0); }},
        {"IsVisible only", [](ON_Layer& l) { l.SetVisible(false); }},
        {"ModelIsVisible only", [](ON_Layer& l) { l.SetModelVisible(false); }},
        {"both visibilities", [](ON_Layer& l) { l.SetVisible(!l.IsVisible()); l.SetModelVisible(!l.ModelIsVisible()); }},
    };
    for (const Case& c : modifications) {
        SCOPED_TRACE(c.what);
        // The layer's settings are copied before the edit, because the table entry at a is
        // replaced and the checks need the values from before.
        const ON_Layer before = doc.m_layer_table[a];
        ON_Layer changed = before;
        c.change(changed);
        watcher.clear();
        edit.modifyLayer(a, changed);
        // All four changes, including one that flips both visibilities, are reported as a single
        // modify event.
        EXPECT_THAT(watcher.lines(), ElementsAre("LayerTableEvent 3 " + std::to_string(a) + " old"));
        const Notification& n = watcher.all()[0];
        EXPECT_EQ(n.oldLayer->IsVisible(), before.IsVisible());
        EXPECT_EQ(n.oldLayer->ModelIsVisible(), before.ModelIsVisible());
        EXPECT_EQ(n.oldLayer->RenderMaterialIndex(), before.RenderMaterialIndex());
        EXPECT_EQ(n.newLayer->IsVisible(), changed.IsVisible());
        EXPECT_EQ(n.newLayer->ModelIsVisible(), changed.ModelIsVisible());
        EXPECT_EQ(n.newLayer->RenderMaterialIndex(), changed.RenderMaterialIndex());
    }

    watcher.clear();
    ON_Layer extra;
    extra.SetName(L"Extra");
    // From here on the codes in order are 0 add, 1 delete with old record, 2 undelete, 4 sort with
    // index -1, and 5 set current.
    const int added = edit.addLayer(extra);
    const int b = build.layerIndex(L"B");
    edit.deleteLayer(b);
    edit.undeleteLayer(b);
    // Listing b before a puts b first, so its sort index becomes 0.
    edit.sortLayers({b, a});
    edit.setCurrentLayer(b);
    const std::string ai = std::to_string(added), bi = std::to_string(b);
    EXPECT_THAT(watcher.lines(), ElementsAre("LayerTableEvent 0 " + ai + " -", "LayerTableEvent 1 " + bi + " old",
                                             "LayerTableEvent 2 " + bi + " -", "LayerTableEvent 4 -1 -",
                                             "LayerTableEvent 5 " + bi + " -"));
    // The delete event's old record was taken before the delete, so it is not marked deleted.
    EXPECT_FALSE(watcher.all()[1].oldLayer->IsDeleted());
    EXPECT_EQ(doc.m_layer_table[b].SortIndex(), 0);
    EXPECT_EQ(doc.m_layer_table.CurrentLayerIndex(), b);
}

// Adding a definition announces only the table, while edits to its members announce each member
// first and then the definition with its old settings.
TEST_F(DocumentTest, BlockDefinitionEditsNotifyMembersFirstThenTheTable)
{
    build.definition(L"Chair").mesh(L"seat").endDefinition();
    built();
    const int chair = build.definitionIndex(L"Chair");
    const std::string ci = std::to_string(chair);
    EXPECT_EQ(doc.m_instance_definition_table[chair]->ObjectCount(), 1);

    // Adding a definition announces the table entry only.
    ON_InstanceDefinition table;
    table.SetName(L"Table");
    std::vector<rhinohost::NewObject> members;
    members.push_back({std::make_unique<CRhinoMeshObject>(unitCube()), {}});
    // No object notifications are expected for the members passed along with the new definition.
    const int tableIndex = edit.addInstanceDefinition(table, std::move(members));
    EXPECT_THAT(watcher.lines(), ElementsAre("InstanceDefinitionTableEvent 0 " + std::to_string(tableIndex) + " -"));

    // Editing a member inside the definition.
    watcher.clear();
    const CRhinoObject& seat = build.object(L"seat");
    const CRhinoObject& movedSeat = edit.transformObject(seat, ON_Xform::TranslationTransformation(0, 0, 1));
    // A member of a definition is transformed with delete and add notifications only, without the
    // replace notification that a top-level object gets.
    EXPECT_THAT(watcher.lines(), ElementsAre("OnDeleteObject seat", "OnAddObject seat",
                                             "InstanceDefinitionTableEvent 3 " + ci + " old"));
    EXPECT_TRUE(movedSeat.IsInstanceDefinitionGeometry());
    // The definition's first member now points at the replacement rather than the deleted seat.
    EXPECT_EQ(doc.m_instance_definition_table[chair]->Object(0), &movedSeat);

    // Adding an object inside the definition.
    watcher.clear();
    ON_3dmObjectAttributes back;
    back.m_name = L"back";
    edit.addInstanceDefinitionMember(chair, std::make_unique<CRhinoMeshObject>(triangle()), back);
    EXPECT_THAT(watcher.lines(), ElementsAre("OnAddObject back", "InstanceDefinitionTableEvent 3 " + ci + " old"));
    // The old definition record still lists the single member it had before back was added.
    EXPECT_EQ(watcher.all()[1].oldDefinition->InstanceGeometryIdList().Count(), 1);
    EXPECT_EQ(doc.m_instance_definition_table[chair]->ObjectCount(), 2);

    // Delete with the old settings, undelete, sort.
    watcher.clear();
    // The id is read before the delete so it can be matched against the old record in the delete
    // event.
    const ON_UUID chairId = doc.m_instance_definition_table[chair]->Id();
    edit.deleteInstanceDefinition(chair);
    edit.undeleteInstanceDefinition(chair);
    edit.sortInstanceDefinitions();
    EXPECT_THAT(watcher.lines(), ElementsAre("InstanceDefinitionTableEvent 1 " + ci + " old",
                                             "InstanceDefinitionTableEvent 2 " + ci + " -",
                                             "InstanceDefinitionTableEvent 4 -1 -"));
    EXPECT_EQ(watcher.all()[0].oldDefinition->Id(), chairId);
}

TEST_F(DocumentTest, MaterialMappingGroupAndLightTablesNotifyTheirCodes)
{
    // Red becomes material 0 and group G becomes group 0, so H is added at index 1. The lamp
    // becomes light 0.
    build.material(L"Red", ON_Color(255, 0, 0)).mapping(L"M", "box").group(L"G").light(L"lamp", ON::world_point_light);
    built();
    ON_Material blue = doc.m_material_table[0];
    blue.SetDiffuse(ON_Color(0, 0, 255));
    edit.modifyMaterial(0, blue);
    ON_TextureMapping mapping = doc.m_texture_mapping_table[0];
    mapping.m_uvw = ON_Xform::DiagonalTransformation(2, 3, 1);
    edit.modifyTextureMapping(0, mapping);
    ON_Group another;
    another.SetName(L"H");
    edit.addGroup(another);
    ON_Group renamed = *doc.m_group_table[0];
    renamed.SetName(L"G2");
    edit.modifyGroup(0, renamed);
    edit.deleteGroup(0);
    edit.undeleteGroup(0);
    // The first change of each table reports code 3 with its old record. Group add, delete and
    // undelete report codes 0, 1 and 2, and only the delete carries an old record.
    EXPECT_THAT(watcher.lines(),
                ElementsAre("MaterialTableEvent 3 0 old", "TextureMappingTableEvent 3 0 old", "GroupTableEvent 0 1 -",
                            "GroupTableEvent 3 0 old", "GroupTableEvent 1 0 old", "GroupTableEvent 2 0 -"));
    EXPECT_EQ(watcher.all()[0].oldMaterial->Diffuse(), ON_Color(255, 0, 0));
    EXPECT_EQ(watcher.all()[1].oldMapping->m_uvw, ON_Xform::IdentityTransformation);
    EXPECT_EQ(watcher.all()[3].oldGroup->Name(), ON_wString(L"G"));

    watcher.clear();
    const auto& lamp = static_cast<const CRhinoLight&>(build.object(L"lamp"));
    ON_Light off = lamp.Light();
    off.Enable(false);
    edit.modifyLight(lamp, off);
    // Lights are reported through the light table: a move gives another code 3 event rather than
    // object notifications, and so do delete and undelete.
    const CRhinoObject& moved = edit.transformObject(doc.m_light_table[0], ON_Xform::TranslationTransformation(1, 0, 0));
    edit.deleteObject(moved);
    edit.undeleteObject(moved);
    EXPECT_THAT(watcher.lines(), ElementsAre("LightTableEvent 3 0 old", "LightTableEvent 3 0 old",
                                             "LightTableEvent 1 0 old", "LightTableEvent 2 0 -"));
    EXPECT_TRUE(watcher.all()[0].oldLight->IsEnabled());
    // The expected location is the lamp's position moved by (1,0,0), and the light keeps the id of
    // its object across the replacement.
    EXPECT_EQ(doc.m_light_table[0].Light().Location(), ON_3dPoint(2, 2, 3));
    EXPECT_EQ(doc.m_light_table[0].Light().LightId(), lamp.Id());
}

// A render material edit renews each table entry linked to it, in table order, and tells of each
// with the entry's settings from before; the new render material is in place by then.
TEST_F(DocumentTest, ARenderMaterialEditNotifiesEachLinkedTableEntry)
{
    // Brick is material 0 and Red is material 1. The material added below, which links to Brick
    // again, becomes material 2, so two table entries share the render material.
    build.renderMaterial(L"Brick").material(L"Red", ON_Color(255, 0, 0));
    built();
    const CRhRdkMaterial& brick = build.rdkMaterial(L"Brick");
    ON_Material second;
    second.SetName(L"Brick again");
    second.SetRdkMaterialInstanceId(brick.InstanceId());
    edit.addMaterial(second);
    auto loose = std::make_shared<CRhRdkBasicMaterial>();
    // This render material is attached to the document but no table entry links to it. The last
    // part of the test depends on that.
    rhinohost::RenderContentAccess::attachMaterial(doc, loose);
    watcher.clear();

    // Whoever hears of an entry reads the render material it is linked to.
    struct Seen : CRhinoEventWatcher {
        Seen() { Register(); Enable(true); }
        ~Seen() override { UnRegister(); }
        void MaterialTableEvent(material_event, const CRhinoMaterialTable& table, int index, const ON_Material*) override
        {
            // The lookup goes through the entry's instance id, so it returns whatever content
            // instance the document holds at notification time.
            const auto* m = static_cast<const CRhRdkBasicMaterial*>(
                RhRdkFindContentInstance(&table.Document(), table[index].RdkMaterialInstanceId()));
            colours.push_back(m->DiffuseColor());
        }
        std::vector<ON_Color> colours;
    } seen;

    // The edit is a new object copied from brick, which leaves the original brick untouched.
    auto edited = std::make_shared<CRhRdkBasicMaterial>(static_cast<const CRhRdkBasicMaterial&>(brick));
    edited->SetDiffuseColor(ON_Color(10, 20, 30));
    edited->SetTransparency(0.25);
    const ON_UUID firstId = doc.m_material_table[0].Id();
    edit.modifyRenderMaterial(edited);

    EXPECT_THAT(watcher.lines(), ElementsAre("MaterialTableEvent 3 0 old", "MaterialTableEvent 3 2 old"));
    // Both entries already see the new diffuse colour while their notifications go out, so the
    // render material is replaced before anyone is told.
    EXPECT_THAT(seen.colours, ElementsAre(ON_Color(10, 20, 30), ON_Color(10, 20, 30)));
    // Entry 0's old record holds the diffuse colour it had before the edit.
    EXPECT_EQ(watcher.all()[0].oldMaterial->Diffuse(), ON_Color(128, 128, 128));
    EXPECT_EQ(watcher.all()[1].oldMaterial->Name(), ON_wString(L"Brick again"));
    for (int i : {0, 2}) {
        EXPECT_EQ(doc.m_material_table[i].Diffuse(), ON_Color(10, 20, 30));
        EXPECT_EQ(doc.m_material_table[i].Transparency(), 0.25);
        EXPECT_EQ(doc.m_material_table[i].RdkMaterialInstanceId(), brick.InstanceId());
    }
    // The renewed entry keeps its own id, name and link, and only the values that come from the
    // render material change. Red, which has no link, is left alone.
    EXPECT_EQ(doc.m_material_table[0].Id(), firstId);
    EXPECT_EQ(doc.m_material_table[0].Name(), ON_wString(L"Brick"));
    EXPECT_EQ(doc.m_material_table[1].Diffuse(), ON_Color(255, 0, 0));
    // A reader that held the old render material still reads it.
    EXPECT_EQ(static_cast<const CRhRdkBasicMaterial&>(brick).DiffuseColor(), ON_Color(128, 128, 128));

    watcher.clear();
    auto looseEdited = std::make_shared<CRhRdkBasicMaterial>(*loose);
    looseEdited->SetDiffuseColor(ON_Color(1, 2, 3));
    edit.modifyRenderMaterial(looseEdited);
    // With no entry linked, the edit sends nothing yet still puts the new content in place of the
    // old one under the same instance id.
    EXPECT_THAT(watcher.lines(), IsEmpty());
    EXPECT_EQ(RhRdkFindContentInstance(&doc, loose->InstanceId()), looseEdited.get());
}

TEST_F(DocumentTest, SelectionSettingsViewsAndNamedViewsNotify)
{
    build.mesh(L"box").view(L"Top", ON::parallel_view);
    built();
    // Viewport changes are reported to this recorder and not through the watcher's lines.
    ViewModifiedRecorder viewModified;
    const CRhinoObject& box = build.object(L"box");
    CRhinoView& top = build.viewNamed(L"Top");
    edit.select(box, rhinohost::Selection::whole);
    edit.deselectAll();
    edit.setModelUnits(ON_UnitSystem::Meters);
    edit.setActiveView(&top);
    edit.setActiveView(nullptr);
    ON_3dmView named;
    named.m_name = L"Saved";
    edit.addNamedView(named);
    ON_Viewport moved = top.ActiveViewport().VP();
    moved.SetCameraLocation(ON_3dPoint(0, 0, 50));
    edit.setViewport(top, moved);
    // Changing units and adding a named view each give a document properties notification. The
    // count after deselect-all is the number of objects deselected, and a null active view is
    // shown as a dash.
    EXPECT_THAT(watcher.lines(), ElementsAre("OnSelectObject box", "OnDeselectAllObjects 1",
                                             "OnDocumentPropertiesChanged", "OnSetActiveView Top",
                                             "OnSetActiveView -", "OnDocumentPropertiesChanged"));
    EXPECT_THAT(viewModified.views, ElementsAre(&top));
    EXPECT_EQ(top.ActiveViewport().VP().CameraLocation(), ON_3dPoint(0, 0, 50));

    watcher.clear();
    // The default render app is put back afterwards, and each change gives one app settings
    // notification.
    const ON_UUID before = RhinoApp().GetDefaultRenderApp();
    rhinohost::setDefaultRenderApp(kOtherRenderer);
    EXPECT_EQ(RhinoApp().GetDefaultRenderApp(), kOtherRenderer);
    rhinohost::setDefaultRenderApp(before);
    EXPECT_THAT(watcher.lines(), ElementsAre("OnAppSettingsChanged", "OnAppSettingsChanged"));
}

// Each refused edit must throw EditError before any notification or change, so the scene stays the
// same as the snapshot taken before the first case.
TEST_F(DocumentTest, RefusedEditsChangeNothingAndNotifyNothing)
{
    build.material(L"Red").layer(L"Parent").layer(L"Child", L"Parent").mesh(L"box").on(L"Child");
    build.definition(L"Inner").mesh(L"part").endDefinition();
    build.definition(L"Outer").instance(L"inner ref", L"Inner").endDefinition().instance(L"outer ref", L"Outer");
    build.light(L"lamp", ON::world_spot_light);
    built();
    const CRhinoObject& box = build.object(L"box");
    const int parent = build.layerIndex(L"Parent");
    const int inner = build.definitionIndex(L"Inner");
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"layer index outside the table", [&] { ON_3dmObjectAttributes a = box.Attributes(); a.m_layer_index = 9; edit.modifyAttributes(box, a); }},
        {"material index outside the table", [&] { ON_3dmObjectAttributes a = box.Attributes(); a.m_material_index = 3; edit.modifyAttributes(box, a); }},
        {"an id that changes", [&] { ON_3dmObjectAttributes a = box.Attributes(); a.m_uuid = ON_CreateUuid(); edit.modifyAttributes(box, a); }},
        {"an id the document has", [&] { ON_3dmObjectAttributes a; a.m_uuid = box.Id(); edit.addObject(std::make_unique<CRhinoMeshObject>(triangle()), a); }},
        {"undeleting an object that is not deleted", [&] { edit.undeleteObject(box); }},
        {"purging a light", [&] { edit.purgeObject(build.object(L"lamp")); }},
        {"a layer that would be its own ancestor", [&] {
             ON_Layer l = doc.m_layer_table[parent];
             l.SetParentLayerId(doc.m_layer_table[build.layerIndex(L"Child")].Id());
             edit.modifyLayer(parent, l);
         }},
        {"deleting the current layer", [&] { edit.deleteLayer(doc.m_layer_table.CurrentLayerIndex()); }},
        {"deleting a layer with sub-layers", [&] { edit.deleteLayer(parent); }},
        {"deleting a layer with objects", [&] { edit.deleteLayer(build.layerIndex(L"Child")); }},
        {"deleting a definition in use", [&] { edit.deleteInstanceDefinition(inner); }},
        {"a definition that would contain itself", [&] {
             const ON_UUID outer = doc.m_instance_definition_table[build.definitionIndex(L"Outer")]->Id();
             // Outer already holds a reference to Inner, so adding a reference to Outer inside
             // Inner would make Inner contain itself.
             edit.addInstanceDefinitionMember(inner, std::make_unique<CRhinoInstanceObject>(outer, ON_Xform()), {});
         }},
        {"a render material the document does not have", [&] {
             auto stranger = std::make_shared<CRhRdkBasicMaterial>();
             stranger->SetInstanceId(ON_CreateUuid());
             edit.modifyRenderMaterial(stranger);
         }},
        {"the default material", [&] {
             auto fallback = std::make_shared<CRhRdkBasicMaterial>();
             fallback->SetInstanceId(uuidDefaultMaterialInstance);
             edit.modifyRenderMaterial(fallback);
         }},
    };
    // One snapshot serves every case, so a case that partly applied its edit would also show up in
    // the cases after it.
    const std::string before = sceneJson(doc).dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.edit(), rhinohost::EditError);
        EXPECT_THAT(watcher.lines(), IsEmpty());
        EXPECT_EQ(sceneJson(doc).dump(), before);
    }
}

// A scope with notifications off lets the edit happen silently, and they resume once the scope
// ends.
TEST_F(DocumentTest, NoNotificationGoesOutWhileNotificationsAreOff)
{
    build.mesh(L"box");
    built();
    {
        rhinohost::NotificationsOff off;
        edit.deleteObject(build.object(L"box"));
    }
    EXPECT_THAT(watcher.lines(), IsEmpty());
    // This undelete succeeds and notifies, which shows that the silent delete did take effect,
    // since undeleting an object that is not deleted is refused.
    edit.undeleteObject(build.object(L"box"));
    EXPECT_THAT(watcher.lines(), ElementsAre("OnUnDeleteObject box"));
}
