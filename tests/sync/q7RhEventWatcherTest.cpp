// The document event watcher on stand-in documents, driven by the host's own edits: what each
// edit records in the change set, and the watcher's log lines.
#include <gtest/gtest.h>

#include <functional>

#include "BuildVersion.h"
#include "RhRdkFunctions.h"
#include "WatchedDocument.h"
#include "logging/q7RhinoLogFormatters.h"
#include "q7RhExporterBatch.h"
#include "rhinoHost/Notifications.h"

namespace {

using Names = std::set<std::wstring>;

// Returns a copy, so the object keeps its old attributes until the host edit replaces them, and
// the watcher sees both old and new.
ON_3dmObjectAttributes attributesOf(const CRhinoObject& object) { return object.Attributes(); }

// Edits the object's attributes through the host.
void modify(WatchedDocument& w, const std::wstring& name, const std::function<void(ON_3dmObjectAttributes&)>& change)
{
    const CRhinoObject& object = w.build.object(name);
    // The change is made to this copy; `modifyAttributes` then hands the host the object together
    // with the edited copy.
    ON_3dmObjectAttributes attributes = attributesOf(object);
    change(attributes);
    w.edit.modifyAttributes(object, attributes);
}

void modifyLayer(WatchedDocument& w, const std::wstring& name, const std::function<void(ON_Layer&)>& change)
{
    // The layer is copied from the document table by index, edited, and passed back to the host
    // with the same index.
    const int index = w.build.layerIndex(name);
    ON_Layer layer = w.doc.m_layer_table[index];
    change(layer);
    w.edit.modifyLayer(index, layer);
}

void modifyMaterial(WatchedDocument& w, const std::wstring& name)
{
    const int index = w.build.materialIndex(name);
    ON_Material material = w.doc.m_material_table[index];
    // Any diffuse change counts as a modification. This colour only has to make the edit a real
    // material change.
    material.SetDiffuse(ON_Color(1, 2, 3));
    w.edit.modifyMaterial(index, material);
}

// A command with a fixed id and a non-ASCII English name, so the begin and end command log lines
// can be checked to carry the name intact.
class NamedCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("0c6b5e0a-7f43-4b8e-9a37-64b1de0f1a11"); }
    const wchar_t* EnglishCommandName() override { return L"Bänder"; }
    result RunCommand(const CRhinoCommandContext&) override { return success; }
};

TEST(Q7RhEventWatcher, GuardedHandlersAreSilentWithoutAChangeSetOrWhileTheDocumentOpens)
{
    // Both guards are tried in turn: a watcher with no change set, and a document flagged as
    // initializing. Each must suppress recording and logging alike.
    for (const bool opening : {false, true}) {
        SCOPED_TRACE(opening ? "document opening" : "no change set");
        WatchedDocument w;
        // The starting document holds one of each entry the edits below touch: a layer, a
        // material, a mapping, a group, a meshed object, and a definition with one member.
        w.build.layer(L"L").material(L"M").mapping(L"P", "plane").group(L"G").mesh(L"box").on(L"L").withMaterial(L"M");
        w.build.definition(L"D").mesh(L"member").endDefinition();
        w.recording();
        if (opening)
            w.edit.setInitializing(true);
        else
            w.watcher.setChangeSet(nullptr);

        // From here on, every kind of guarded event fires once: add, attribute, mesh, layer,
        // material, mapping, group, definition, delete, undelete and purge.
        w.build.mesh(L"new").done();
        modify(w, L"box", [](ON_3dmObjectAttributes& a) { a.SetVisible(false); });
        w.edit.updateObjectMesh(w.build.object(L"box"), ON::render_mesh);
        modifyLayer(w, L"L", [](ON_Layer& l) { l.SetModelVisible(false); });
        modifyMaterial(w, L"M");
        ON_TextureMapping mapping = w.doc.m_texture_mapping_table[0];
        w.edit.modifyTextureMapping(0, mapping);
        w.edit.modifyGroup(w.build.groupIndex(L"G"), ON_Group(*w.doc.m_group_table[w.build.groupIndex(L"G")]));
        w.edit.modifyInstanceDefinition(w.build.definitionIndex(L"D"),
                                        *w.doc.m_instance_definition_table[w.build.definitionIndex(L"D")]);
        w.edit.deleteObject(w.build.object(L"box"));
        w.edit.undeleteObject(w.build.object(L"box"));
        w.edit.purgeObject(w.build.object(L"new"));

        // Not even a log line is written: a guarded handler returns before it logs.
        EXPECT_EQ(w.lines(), std::vector<std::string>{});
        EXPECT_FALSE(w.changes.hasObjectChanges());
        EXPECT_FALSE(w.changes.hasMaterialChanges());

        // The same watcher records once the guard lets go.
        w.edit.setInitializing(false);
        w.watcher.setChangeSet(&w.changes);
        // A mesh update records any object, so it shows that recording is back.
        w.edit.updateObjectMesh(w.build.object(L"box"), ON::render_mesh);
        EXPECT_TRUE(w.marked(L"box"));
    }
}

TEST(Q7RhEventWatcher, ObjectEditsRecordMeshableObjectsAndPurgeAndMeshUpdateRecordAnyObject)
{
    // Each edit is applied to a mesh, a curve and an unmeshable brep. `curveMarked` tells whether
    // the objects that are not meshes are recorded as well.
    const struct {
        const char* edit;
        std::function<void(WatchedDocument&, const std::wstring&)> apply;
        bool curveMarked;
    } cases[] = {
        {"add", [](WatchedDocument& w, const std::wstring& n) { w.build.object(n); }, false},
        {"delete", [](WatchedDocument& w, const std::wstring& n) { w.edit.deleteObject(w.build.object(n)); }, false},
        {"undelete",
         [](WatchedDocument& w, const std::wstring& n) {
             // With the change set detached, the delete is not recorded, so only the undelete can
             // mark the object.
             w.watcher.setChangeSet(nullptr);
             w.edit.deleteObject(w.build.object(n));
             w.watcher.setChangeSet(&w.changes);
             w.edit.undeleteObject(w.build.object(n));
         },
         false},
        {"purge", [](WatchedDocument& w, const std::wstring& n) { w.edit.purgeObject(w.build.object(n)); }, true},
        {"mesh update",
         [](WatchedDocument& w, const std::wstring& n) { w.edit.updateObjectMesh(w.build.object(n), ON::render_mesh); },
         true},
        {"replace (as delete and add)",
         [](WatchedDocument& w, const std::wstring& n) {
             // A transform replaces the object, which the host reports as a delete followed by an
             // add. As with those two events, only the mesh is recorded.
             w.edit.transformObject(w.build.object(n), ON_Xform::TranslationTransformation(1, 0, 0));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        WatchedDocument w;
        // For "add", the objects are built after `recording()`, so that their addition is the
        // event under test. For the other edits they belong to the starting document.
        const bool adding = std::string(c.edit) == "add";
        if (!adding)
            w.build.mesh(L"box").curve(L"curve").brep(L"unmeshable").meshing(0, 0, 0);
        w.recording();
        if (adding)
            w.build.mesh(L"box").curve(L"curve").brep(L"unmeshable").meshing(0, 0, 0).done();
        for (const auto* name : {L"box", L"curve", L"unmeshable"}) {
            w.id(name);
            c.apply(w, name);
        }
        // Add, delete, undelete and replace record meshable objects only. Purge and mesh update
        // record all three.
        Names expected{L"box"};
        if (c.curveMarked)
            expected = {L"box", L"curve", L"unmeshable"};
        EXPECT_EQ(w.marked({L"box", L"curve", L"unmeshable"}), expected);
    }
}

TEST(Q7RhEventWatcher, AnObjectWithCustomRenderMeshesCountsAsMeshable)
{
    WatchedDocument w;
    // An active perspective view gives the custom render-mesh query a viewport to ask about.
    w.build.view(L"Perspective", ON::perspective_view, true);
    w.recording();
    rhinohost::CustomRenderMeshSetup setup;
    // With a provider set, the curve reports custom render meshes, so it counts as meshable even
    // though it is a curve.
    setup.provider = true;
    w.build.curve(L"piped").customMeshes(setup).done();
    EXPECT_TRUE(w.marked(L"piped"));
}

// Rhino 7 and 6 ask the custom render-mesh manager for the active view's viewport: without an
// active view only the object's own answer counts.
TEST(Q7RhEventWatcher, WithoutAnActiveViewOnlyTheObjectsOwnMeshesCount)
{
    if (buildversion::kMajor >= 8)
        GTEST_SKIP() << "Rhino 8's objects answer for their custom render meshes without a view";
    WatchedDocument w;
    w.recording();
    rhinohost::CustomRenderMeshSetup setup;
    setup.provider = true;
    w.build.curve(L"piped").customMeshes(setup).done();
    w.build.mesh(L"mesh").done();
    // Without an active view, the curve's custom meshes are not found, so it is left out, while a
    // plain mesh is still recorded.
    EXPECT_FALSE(w.marked(L"piped"));
    EXPECT_TRUE(w.marked(L"mesh"));
}

TEST(Q7RhEventWatcher, AttributeChangesRecordWhatChangesTheRenderedObject)
{
    // A plug-in id other than the default render app, used to show that mapping channels of other
    // plug-ins do not count as a rendering change.
    const ON_UUID otherPlugIn = ON_UuidFromString("5b0b41c4-5a5e-4a53-8d3f-1f8c4e1a9b77");
    const struct {
        const char* change;
        std::function<void(WatchedDocument&)> apply;
        // `marked` is what Rhino 8 records; the check at the bottom of the loop widens it for
        // older versions.
        bool marked;
    } cases[] = {
        {"name only", [](WatchedDocument& w) { modify(w, L"box", [](auto& a) { a.m_name = L"renamed"; }); }, false},
        {"layer, material from the layer",
         [](WatchedDocument& w) {
             const int shown = w.build.layerIndex(L"Shown");
             modify(w, L"box", [&](auto& a) { a.m_layer_index = shown; });
         },
         true},
        {"layer, material from the object, both layers shown",
         [](WatchedDocument& w) {
             // Both layers are shown, and "own" takes its material from the object, so moving it
             // changes nothing it renders with.
             const int shown = w.build.layerIndex(L"Shown");
             modify(w, L"own", [&](auto& a) { a.m_layer_index = shown; });
         },
         false},
        {"layer, material from the object, onto a layer not shown in the model",
         [](WatchedDocument& w) {
             // "Off" is not shown in the model, so the move hides the object and is recorded even
             // though its material is its own.
             const int off = w.build.layerIndex(L"Off");
             modify(w, L"own", [&](auto& a) { a.m_layer_index = off; });
         },
         true},
        {"layer and top group, material from the object",
         [](WatchedDocument& w) {
             const int shown = w.build.layerIndex(L"Shown");
             const int group = w.build.groupIndex(L"G");
             // Joining a top group alongside the layer move is enough to record the object, though
             // the layer move alone would not be.
             modify(w, L"own", [&](auto& a) {
                 a.m_layer_index = shown;
                 a.AddToGroup(group);
             });
         },
         true},
        // A top-level object's parent material is its layer's.
        {"layer, material from the parent",
         [](WatchedDocument& w) {
             const int shown = w.build.layerIndex(L"Shown");
             modify(w, L"fromParent", [&](auto& a) { a.m_layer_index = shown; });
         },
         true},
        {"material source",
         [](WatchedDocument& w) {
             modify(w, L"box", [](auto& a) { a.SetMaterialSource(ON::material_from_parent); });
         },
         true},
        {"material index, material from the object",
         [](WatchedDocument& w) {
             const int other = w.build.materialIndex(L"N");
             modify(w, L"own", [&](auto& a) { a.m_material_index = other; });
         },
         true},
        {"visibility", [](WatchedDocument& w) { modify(w, L"box", [](auto& a) { a.SetVisible(false); }); }, true},
        {"top group",
         [](WatchedDocument& w) {
             const int group = w.build.groupIndex(L"G");
             modify(w, L"box", [&](auto& a) { a.AddToGroup(group); });
         },
         true},
        {"visibility byte", [](WatchedDocument& w) { modify(w, L"box", [](auto& a) { a.m_space = ON::page_space; }); },
         true},
        {"modifier added",
         [](WatchedDocument& w) {
             modify(w, L"box", [](auto& a) { a.AttachUserData(std::make_unique<ON_DisplacementUserData>()); });
         },
         true},
        {"modifier changed",
         [](WatchedDocument& w) {
             // "softened" is built with edge softening 0.5. Changing a setting of the existing
             // modifier, not only adding or removing one, is recorded.
             modify(w, L"softened", [](auto& a) {
                 ON_EdgeSofteningUserData::Cast(a.GetUserData(ON_EdgeSofteningUserData::Uuid()))
                     ->SetSetting(L"softening", 0.25);
             });
         },
         true},
        {"modifier switched off",
         [](WatchedDocument& w) {
             modify(w, L"softened", [](auto& a) {
                 ON_EdgeSofteningUserData::Cast(a.GetUserData(ON_EdgeSofteningUserData::Uuid()))->SetOn(false);
             });
         },
         true},
        {"modifier removed",
         [](WatchedDocument& w) {
             modify(w, L"softened", [](auto& a) { a.DetachUserData(ON_EdgeSofteningUserData::Uuid()); });
         },
         true},
        {"modifier kept, name changed",
         [](WatchedDocument& w) { modify(w, L"softened", [](auto& a) { a.m_name = L"renamed"; }); }, false},
        {"mapping of the default render plug-in",
         [](WatchedDocument& w) {
             const ON_UUID mapping = w.build.mappingId(L"P");
             modify(w, L"box", [&](auto& a) {
                 // A new mapping channel on the default render app changes how the object renders,
                 // so it is recorded.
                 a.m_rendering_attributes.AddMappingChannel(RhinoApp().GetDefaultRenderApp(), 1, mapping);
             });
         },
         true},
        {"mapping of another plug-in",
         [otherPlugIn](WatchedDocument& w) {
             const ON_UUID mapping = w.build.mappingId(L"P");
             modify(w, L"box",
                    [&](auto& a) { a.m_rendering_attributes.AddMappingChannel(otherPlugIn, 1, mapping); });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        WatchedDocument w;
        // The starting document: "Off" is hidden in the model; "box" takes its material from its
        // layer, "own" uses M from the object, and "softened" carries edge softening 0.5.
        w.build.layer(L"Shown").layer(L"Off").modelInvisible().material(L"M").material(L"N").group(L"G");
        w.build.mapping(L"P", "plane");
        w.build.mesh(L"box").mesh(L"own").withMaterial(L"M").mesh(L"softened").edgeSoftening(0.5);
        w.build.mesh(L"fromParent").materialFromParent();
        w.recording();
        c.apply(w);
        // Rhino 7 and 6 cannot compare render-mesh modifiers: every attribute change records.
        EXPECT_EQ(w.changes.objects().size(), c.marked || buildversion::kMajor < 8 ? 1u : 0u);
    }
}

TEST(Q7RhEventWatcher, LayerChangesRecordItsObjectsAndTheDefinitionsInUseOnIt)
{
    // Which layer flag the watcher follows depends on the host version, so the expectations of two
    // cases switch on this flag.
    const bool rhino8 = buildversion::kMajor >= 8;
    const struct {
        const char* change;
        std::function<void(ON_Layer&)> apply;
        Names marked;
        bool definitionsMarked;
    } cases[] = {
        {"material", [](ON_Layer& l) { l.SetRenderMaterialIndex(0); }, {L"fromLayer", L"fromParent"}, true},
        // Rhino 7 and 6 follow the layer's own visibility only.
        {"shown in the model",
         [](ON_Layer& l) { l.SetModelVisible(false); },
         rhino8 ? Names{L"fromLayer", L"fromObject", L"fromParent"} : Names{},
         rhino8},
        {"visible only",
         [](ON_Layer& l) { l.SetVisible(false); },
         rhino8 ? Names{} : Names{L"fromLayer", L"fromObject", L"fromParent"},
         true},
        {"visible and shown in the model",
         [](ON_Layer& l) {
             l.SetVisible(false);
             l.SetModelVisible(false);
         },
         {L"fromLayer", L"fromObject", L"fromParent"},
         true},
        {"name", [](ON_Layer& l) { l.SetName(L"Renamed"); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        WatchedDocument w;
        w.build.material(L"M").layer(L"L").material(L"Own");
        w.build.mesh(L"fromLayer").on(L"L").mesh(L"fromObject").on(L"L").withMaterial(L"Own");
        w.build.mesh(L"fromParent").on(L"L").materialFromParent().curve(L"curve").on(L"L").mesh(L"elsewhere");
        // "Used" has a member on L and an instance, "Unused" has a member on L but no instance,
        // and "Apart" has an instance but its member is on another layer.
        w.build.definition(L"Used").mesh(L"member").on(L"L").endDefinition();
        w.build.definition(L"Unused").mesh(L"idle member").on(L"L").endDefinition();
        w.build.definition(L"Apart").mesh(L"other member").endDefinition();
        w.build.instance(L"used ref", L"Used").instance(L"apart ref", L"Apart");
        w.recording();
        modifyLayer(w, L"L", c.apply);
        EXPECT_EQ(w.marked({L"fromLayer", L"fromObject", L"fromParent", L"curve", L"elsewhere"}), c.marked);
        // 0x20 is the flag a modified definition gets in the change set; -1 means the definition
        // is not in the change set at all.
        EXPECT_EQ(w.definitionFlags(L"Used"), c.definitionsMarked ? 0x20 : -1);
        EXPECT_EQ(w.definitionFlags(L"Unused"), -1) << "not in use";
        EXPECT_EQ(w.definitionFlags(L"Apart"), -1) << "not on the layer";
        // Every case writes the same single log line, whether or not anything was recorded.
        EXPECT_EQ(w.lines(), std::vector<std::string>{"EventType:layer_modified"});
    }
}

TEST(Q7RhEventWatcher, OtherLayerEventsRecordNothing)
{
    WatchedDocument w;
    w.build.layer(L"L").mesh(L"box").on(L"L");
    w.recording();
    ON_Layer layer;
    layer.SetName(L"New");
    // Adding a layer and switching the current layer only log; neither records the object on L.
    w.edit.addLayer(layer);
    w.edit.setCurrentLayer(w.build.layerIndex(L"L"));
    EXPECT_FALSE(w.changes.hasObjectChanges());
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"EventType:layer_added", "EventType:layer_current"}));
}

TEST(Q7RhEventWatcher, AModifiedMaterialRecordsAllItsUsersAndItsRenderMaterial)
{
    WatchedDocument w;
    // L's render material is M, so "onLayer" uses M through its layer, not through its own
    // attributes.
    w.build.material(L"M").material(L"Other").layer(L"L").layerMaterial(L"M");
    w.build.mesh(L"own").withMaterial(L"M").curve(L"curve").withMaterial(L"M").mesh(L"onLayer").on(L"L");
    w.build.mesh(L"unrelated").withMaterial(L"Other");
    w.recording();
    modifyMaterial(w, L"M");
    // The curve is recorded as a user of M even though it is not meshable; "unrelated" uses
    // another material and is left out.
    EXPECT_EQ(w.marked({L"own", L"curve", L"onLayer", L"unrelated"}), (Names{L"own", L"curve", L"onLayer"}));
    // The material change set holds the RDK instance id of M, not its table index.
    const ON_UUID rdkId = RhRdkMaterialInstanceId(w.doc, w.doc.m_material_table[w.build.materialIndex(L"M")]);
    EXPECT_EQ(w.changes.materials(), ChangeSet::Ids{rdkId});
    // M is the first material built, so the log line shows index 0.
    EXPECT_EQ(w.lines(), std::vector<std::string>{"EventType:material_modified, MtlIndex:0"});
}

TEST(Q7RhEventWatcher, AnObjectKeepingAMaterialModifiedByTheRunningCommandIsRecorded)
{
    if (buildversion::kMajor < 8)
        GTEST_SKIP() << "Rhino 7 and 6 record every attribute change anyway";
    WatchedDocument w;
    w.build.material(L"M").mesh(L"own").withMaterial(L"M");
    w.recording();
    NamedCommand command;
    const CRhinoCommandContext context(&w.doc);
    // Each rename clears the change set first, so the result reflects only that rename. On Rhino 8
    // a bare rename is not normally recorded.
    const auto renameOwn = [&](const wchar_t* name) {
        w.changes.clear();
        modify(w, L"own", [&](auto& a) { a.m_name = name; });
        return w.marked(L"own");
    };

    rhinohost::notifyBeginCommand(command, context);
    modifyMaterial(w, L"M");
    // While the command that changed M is still running, any attribute edit of an object using M
    // is recorded.
    EXPECT_TRUE(renameOwn(L"inside")) << "the material changed during this command";
    rhinohost::notifyEndCommand(command, context, CRhinoCommand::success);
    // Once that command has ended, the same kind of rename is no longer recorded.
    EXPECT_FALSE(renameOwn(L"after")) << "the command that changed the material has ended";
}

TEST(Q7RhEventWatcher, AModifiedTextureMappingRecordsEveryObjectMappedWithItHiddenOnesToo)
{
    const ON_UUID otherPlugIn = ON_UuidFromString("5b0b41c4-5a5e-4a53-8d3f-1f8c4e1a9b77");
    WatchedDocument w;
    // P is built first, so it is entry 0 of the mapping table, which the edit below modifies.
    w.build.mapping(L"P", "plane").mapping(L"Q", "box");
    const ON_UUID renderApp = RhinoApp().GetDefaultRenderApp();
    w.build.mesh(L"shown").mapped(renderApp, 1, L"P");
    // "hidden" uses P only through another plug-in's second channel, and it is still recorded: a
    // mapping change records every use, whatever the plug-in, channel or visibility.
    w.build.mesh(L"hidden").hidden().mapped(otherPlugIn, 1, L"Q").mapped(otherPlugIn, 2, L"P");
    w.build.mesh(L"locked").locked().mapped(renderApp, 1, L"P").mapped(renderApp, 2, L"P");
    w.build.mesh(L"other").mapped(renderApp, 1, L"Q").mesh(L"plain");
    // "reference" maps P as well but is expected not to be recorded.
    w.build.mesh(L"reference").reference().mapped(renderApp, 1, L"P");
    // Block members are no document objects: their definitions are recorded as modified.
    w.build.definition(L"Mapped").mesh(L"plain member").mesh(L"mapped member").mapped(renderApp, 1, L"P");
    w.build.endDefinition();
    w.build.definition(L"Unmapped").mesh(L"other member").mapped(renderApp, 1, L"Q").endDefinition();
    w.build.instance(L"mapped ref", L"Mapped").instance(L"unmapped ref", L"Unmapped");
    w.recording();

    ON_TextureMapping mapping = w.doc.m_texture_mapping_table[0];
    w.edit.modifyTextureMapping(0, mapping);
    // "other" maps only Q and "plain" has no mapping, so neither is recorded; instances are not
    // recorded either, only the definition holding a mapped member.
    EXPECT_EQ(w.marked({L"shown", L"hidden", L"locked", L"other", L"plain", L"reference", L"mapped ref",
                        L"unmapped ref"}),
              (Names{L"shown", L"hidden", L"locked"}));
    EXPECT_EQ(w.definitionFlags(L"Mapped"), 0x20);
    EXPECT_EQ(w.definitionFlags(L"Unmapped"), -1);
    EXPECT_EQ(w.lines(), std::vector<std::string>{"EventType:texture_mapping_modified"});

    w.changes.clear();
    w.edit.deleteTextureMapping(0);
    // Deleting a mapping logs but records no object.
    EXPECT_FALSE(w.changes.hasObjectChanges()) << "only a modification records";
}

TEST(Q7RhEventWatcher, BlockDefinitionEventsCombineTheirFlags)
{
    WatchedDocument w;
    w.build.definition(L"Kept").mesh(L"member").endDefinition();
    w.recording();

    const int kept = w.build.definitionIndex(L"Kept");
    w.edit.deleteInstanceDefinition(kept);
    w.edit.undeleteInstanceDefinition(kept);
    // The delete and undelete flags of one definition are combined in one entry rather than the
    // later one replacing the earlier.
    EXPECT_EQ(w.definitionFlags(L"Kept"), 0x03);

    // Built after `recording()`, so the definition is added while the watcher records.
    w.build.definition(L"Added").mesh(L"new member").endDefinition();
    const int added = w.build.definitionIndex(L"Added");
    w.edit.modifyInstanceDefinition(added, *w.doc.m_instance_definition_table[added]);
    EXPECT_EQ(w.definitionFlags(L"Added"), 0x21);
    // The new definition's member gets no object entry of its own; only the definition is flagged.
    EXPECT_TRUE(w.marked(L"new member") == false) << "members are added without object events";

    w.edit.sortInstanceDefinitions();
    // Sorting is only logged: the change set still holds just the two definitions.
    EXPECT_EQ(w.changes.instanceDefinitions().size(), 2u);
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"EventType:idef_deleted", "EventType:idef_undeleted",
                                                   "EventType:idef_added", "EventType:idef_modified",
                                                   "EventType:idef_sorted"}));
}

TEST(Q7RhEventWatcher, LogLinesOfTheUnguardedAndTheLoggedOnlyEvents)
{
    WatchedDocument w;
    w.build.mesh(L"box").group(L"G");
    w.build.view(L"Top", ON::parallel_view, true);
    w.recording();
    const ON_UUID id = w.build.object(L"box").Id();
    NamedCommand command;
    const CRhinoCommandContext context(&w.doc);

    // Begin-command, mesh-update and group-add lines are written here; the group line has a space
    // after the colon.
    rhinohost::notifyBeginCommand(command, context);
    w.edit.updateObjectMesh(w.build.object(L"box"), ON::render_mesh);
    w.edit.addGroup(ON_Group());
    // The end-command line adds the command's result after its name.
    rhinohost::notifyEndCommand(command, context, CRhinoCommand::failure);
    rhinohost::notifyNewDocument(w.doc);
    rhinohost::notifyBeginOpenDocument(w.doc, L"/tmp/模型.3dm");
    // Opening a document writes its path twice, once when the open begins and once when it ends.
    rhinohost::notifyEndOpenDocument(w.doc, L"/tmp/模型.3dm");
    w.edit.setModelUnits(ON_UnitSystem(ON::LengthUnitSystem::Meters));
    rhinohost::setDefaultRenderApp(ON_UuidFromString("1e7a7d7e-0d3c-4e55-9a2b-7c0d2f4b8e01"));
    // A null active view adds no line; only the later switch to Top does.
    w.edit.setActiveView(nullptr);
    const CRhinoView& top = w.build.viewNamed(L"Top");
    // The viewport is read after the view is built, to give the camera values the expected line is
    // built from.
    const ON_Viewport& vp = top.ActiveViewport().VP();
    w.edit.setActiveView(&w.build.viewNamed(L"Top"));

    const std::string idText = fmt::format("{}", id);
    EXPECT_EQ(w.lines(), (std::vector<std::string>{
                             "Bänder",
                             "Obj:" + idText + ",MeshType:render_mesh",
                             "EventType: group_added",
                             "Bänder failure",
                             "** EVENT: New Document **\n",
                             "filename:/tmp/模型.3dm",
                             "filename:/tmp/模型.3dm",
                             "** EVENT: Document Properties Changed **\n",
                             "** EVENT: Application Settings Changed **\n",
                             fmt::format("Top Position:{},Target:{},Up:{}", vp.CameraLocation(), vp.TargetPoint(),
                                         vp.CameraUp()),
                         }));
}

TEST(Q7RhEventWatcher, ObjectAndAttributeLinesNameTheObjectAndBothRecords)
{
    WatchedDocument w;
    w.build.mesh(L"box");
    w.recording();
    const CRhinoObject& box = w.build.object(L"box");
    modify(w, L"box", [](auto& a) { a.m_name = L"renamed"; });
    const auto lines = w.lines();
    ASSERT_EQ(lines.size(), 1u);
    // `rfind(…, 0) == 0` tests for a prefix: the object, then the new attributes' id. The old
    // attributes follow under "oldAtts", spelled as the line has it.
    EXPECT_EQ(lines[0].rfind(fmt::format("Obj:{}\nnewAttrs:Id:{}", box, box.Id()), 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\noldAtts:Id:"), std::string::npos) << lines[0];

    w.edit.deleteObject(box);
    // `lines()` returns only the lines since its last call, so this holds just the delete line,
    // which is the object alone.
    EXPECT_EQ(w.lines(), std::vector<std::string>{fmt::format("{}", box)});
}

TEST(Q7RhEventWatcher, EventsNamingEntriesThatNoLongerResolveOnlyLog)
{
    WatchedDocument w;
    w.build.mesh(L"box").material(L"M").mapping(L"P", "plane");
    w.build.definition(L"D").mesh(L"member").endDefinition();
    w.build.instance(L"ref", L"D");
    w.recording();
    const ON_Layer oldLayer = w.doc.m_layer_table[0];
    // -1 and 99 both lie outside every table, so no handler can resolve an entry and each must
    // only log.
    for (const int index : {-1, 99}) {
        w.watcher.LayerTableEvent(CRhinoEventWatcher::layer_modified, w.doc.m_layer_table, index, &oldLayer);
        w.watcher.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_added, w.doc.m_instance_definition_table,
                                               index, nullptr);
        w.watcher.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_modified, w.doc.m_instance_definition_table,
                                               index, nullptr);
        w.watcher.InstanceDefinitionTableEvent(CRhinoEventWatcher::idef_deleted, w.doc.m_instance_definition_table,
                                               index, nullptr);
        w.watcher.MaterialTableEvent(CRhinoEventWatcher::material_modified, w.doc.m_material_table, index, nullptr);
        w.watcher.TextureMappingTableEvent(CRhinoEventWatcher::texture_mapping_modified,
                                           w.doc.m_texture_mapping_table, index, nullptr);
    }
    // A null active view logs nothing, so it adds no line to the expected list below.
    w.watcher.OnSetActiveView(nullptr);
    EXPECT_FALSE(w.changes.hasObjectChanges());
    EXPECT_FALSE(w.changes.hasMaterialChanges());
    const std::vector<std::string> oneRound{"EventType:layer_modified",    "EventType:idef_added",
                                            "EventType:idef_modified",     "EventType:idef_deleted",
                                            "EventType:material_modified, MtlIndex:{}",
                                            "EventType:texture_mapping_modified"};
    std::vector<std::string> expected;
    for (const int index : {-1, 99})
        for (const auto& line : oneRound)
            expected.push_back(fmt::format(fmt::runtime(line), index));
    EXPECT_EQ(w.lines(), expected);
}

TEST(Q7RhEventWatcher, RecordsIntoTheBatchExportersChangeSetWhileTheExporterIsEnabled)
{
    WatchedDocument w;
    w.recording();
    w.watcher.setChangeSet(nullptr);
    // A new batch exporter starts disabled, with no change set of its own.
    Q7RhExporterBatch batch(&w.watcher, nullptr, &w.doc);
    EXPECT_EQ(batch.changeSet(), nullptr);
    EXPECT_FALSE(batch.hasChanges());

    // Enabling gives the batch a change set and points the watcher at it, so the following
    // addition is recorded there.
    batch.enable(true);
    w.build.mesh(L"first").done();
    ASSERT_NE(batch.changeSet(), nullptr);
    EXPECT_TRUE(batch.hasChanges());
    EXPECT_EQ(batch.changeSet()->objects().count(w.id(L"first")), 1u);

    // Disabling drops the change set, so the second addition is neither recorded nor logged.
    batch.enable(false);
    EXPECT_EQ(batch.changeSet(), nullptr);
    w.build.mesh(L"second").done();
    EXPECT_EQ(w.lines().size(), 1u) << "only the first addition was logged";

    batch.enable(true);
    // Re-enabling starts from an empty change set rather than the earlier one that held "first".
    EXPECT_FALSE(batch.hasChanges()) << "each start records into a fresh change set";
}

} // namespace
