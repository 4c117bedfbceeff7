// What the plug-in reads of a document: lookups, the object iterator, the layer tree, block
// definitions, meshes made on demand, the progress meter, and reading while the document changes.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "DocumentFixture.h"
#include "RhRdkCustomRenderMeshManager.h"
#include "TempDir.h"
#include "rhinoHost/ProgressMeter.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Converts the path through its UTF-8 bytes into the narrow constructor of ON_wString, giving the
// wide text that CRhinoFileUtilities takes.
std::wstring wide(const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return ON_wString(std::string(text.begin(), text.end()).c_str()).str();
}

// Object names in array order, so lookups can be matched with ElementsAre.
std::vector<std::string> names(const ON_SimpleArray<CRhinoObject*>& objects)
{
    std::vector<std::string> out;
    for (const CRhinoObject* o : objects)
        out.push_back(objectName(*o));
    return out;
}

// Names in the iterator's order. A selectedFilter of -1 leaves the selection filter off, 1 enables
// it with both arguments true, and any other non-negative value enables it with both arguments
// false.
std::vector<std::string> iterate(CRhinoDoc& doc, unsigned state, unsigned category, int selectedFilter = -1)
{
    CRhinoObjectIterator it(doc, state, category);
    if (selectedFilter >= 0)
        it.EnableSelectedFilter(selectedFilter == 1, selectedFilter == 1);
    std::vector<std::string> out;
    for (const CRhinoObject* o = it.First(); o; o = it.Next())
        out.push_back(objectName(*o));
    return out;
}

} // namespace

TEST_F(DocumentTest, TheIteratorFiltersByStateCategoryAndSelection)
{
    build.mesh(L"normal").mesh(L"locked").locked().mesh(L"hidden").hidden().mesh(L"linked").reference();
    build.mesh(L"picked").selected().mesh(L"parts").selected(rhinohost::Selection::parts).mesh(L"gone").deleted();
    build.definition(L"D").mesh(L"member").endDefinition().light(L"lamp", ON::world_point_light);
    built();
    // From the expectations, state bit 1 takes normal objects, 2 locked ones and 4 hidden ones.
    // Category bit 1 takes the document's own objects, and 2 the reference ones. The deleted mesh,
    // the definition member and the light come out of none of these calls.
    EXPECT_THAT(iterate(doc, 3, 3), ElementsAre("normal", "locked", "linked", "picked", "parts"));
    EXPECT_THAT(iterate(doc, 7, 1), ElementsAre("normal", "locked", "hidden", "picked", "parts"));
    EXPECT_THAT(iterate(doc, 1, 1), ElementsAre("normal", "picked", "parts"));
    EXPECT_THAT(iterate(doc, 4, 3), ElementsAre("hidden"));
    EXPECT_THAT(iterate(doc, 3, 2), ElementsAre("linked"));
    // The selection filter keeps both the fully selected mesh and the one selected only in parts.
    // The next two checks show that the parts count as selected only when sub-objects are asked
    // for.
    EXPECT_THAT(iterate(doc, 3, 3, 1), ElementsAre("picked", "parts"));
    EXPECT_EQ(build.object(L"parts").IsSelected(false), 0);
    EXPECT_EQ(build.object(L"parts").IsSelected(true), 1);
}

TEST_F(DocumentTest, LookupByLayerAndByMaterialFindTheDocumentsObjects)
{
    build.material(L"Red").material(L"Blue").layer(L"Red layer").layerMaterial(L"Red").layer(L"Plain");
    build.mesh(L"from layer").on(L"Red layer").mesh(L"from parent").on(L"Red layer").materialFromParent();
    build.mesh(L"own red").on(L"Plain").withMaterial(L"Red").mesh(L"own blue").on(L"Red layer").withMaterial(L"Blue");
    build.mesh(L"hidden").on(L"Red layer").hidden().curve(L"curve").on(L"Red layer").mesh(L"gone").on(L"Red layer").deleted();
    build.definition(L"D").mesh(L"member").on(L"Red layer").endDefinition();
    built();
    ON_SimpleArray<CRhinoObject*> onLayer, usingRed, usingBlue;
    // Looking up by layer includes hidden objects and the curve, but not the deleted mesh or the
    // definition member.
    doc.LookupObject(doc.m_layer_table[build.layerIndex(L"Red layer")], onLayer);
    doc.LookupObject(doc.m_material_table[build.materialIndex(L"Red")], usingRed);
    doc.LookupObject(doc.m_material_table[build.materialIndex(L"Blue")], usingBlue);
    EXPECT_THAT(names(onLayer), ElementsAre("from layer", "from parent", "own blue", "hidden", "curve"));
    // Red is used by direct choice, through the layer's material, and through the parent. "Own
    // blue" sits on Red layer but is left out, because its own material decides.
    EXPECT_THAT(names(usingRed), ElementsAre("from layer", "from parent", "own red", "hidden", "curve"));
    EXPECT_THAT(names(usingBlue), ElementsAre("own blue"));
    // LookupObject by id reaches members and deleted objects too.
    EXPECT_NE(doc.LookupObject(build.object(L"member").Id()), nullptr);
}

TEST_F(DocumentTest, LayerNodesListDirectChildrenInTheLayerManagersOrder)
{
    build.layer(L"Top").layer(L"B", L"Top").layer(L"A", L"Top").layer(L"Deep", L"B").layer(L"C", L"Top");
    built();
    ON_Layer deleted = doc.m_layer_table[build.layerIndex(L"C")];
    // C is deleted and A is sorted ahead of B before the node is built. So the children come out
    // as A, B, although B was created first and C was also a child of Top.
    edit.deleteLayer(build.layerIndex(L"C"));
    edit.sortLayers({build.layerIndex(L"A"), build.layerIndex(L"B")});
    CRhinoLayerNode node;
    ASSERT_TRUE(node.Create(doc.m_layer_table, build.layerIndex(L"Top"), 0, 1, true));
    std::vector<std::string> children;
    for (int i = 0; i < node.ChildNodeCount(); ++i) {
        children.push_back(ON_String(doc.m_layer_table[node.ChildNode(i)->LayerIndex()].Name()).str());
        // With these Create arguments each child is built with no children of its own, so B's
        // child Deep does not appear.
        EXPECT_EQ(node.ChildNode(i)->ChildNodeCount(), 0);
        EXPECT_EQ(node.ChildNode(i)->Depth(), 1);
    }
    EXPECT_THAT(children, ElementsAre("A", "B"));
    // There is no layer at index 99, so Create fails instead of making an empty node.
    EXPECT_FALSE(CRhinoLayerNode().Create(doc.m_layer_table, 99, 0, 1, true));
    const CRhinoLayer& deep = doc.m_layer_table[build.layerIndex(L"Deep")];
    // ParentLayer(false) gives the direct parent, and ParentLayer(true) the top of the chain, B
    // then Top for Deep. A layer at the top has no parent and gives null.
    EXPECT_EQ(deep.ParentLayer(false)->Name(), ON_wString(L"B"));
    EXPECT_EQ(deep.ParentLayer(true)->Name(), ON_wString(L"Top"));
    EXPECT_EQ(doc.m_layer_table[build.layerIndex(L"Top")].ParentLayer(false), nullptr);
}

TEST_F(DocumentTest, BlockDefinitionsKnowTheirReferencesContainersAndLayers)
{
    build.layer(L"Inner layer").layer(L"Spare");
    build.definition(L"Leaf").mesh(L"leaf part").on(L"Inner layer").endDefinition();
    build.definition(L"Branch").instance(L"leaf ref", L"Leaf").endDefinition();
    build.definition(L"Unused").instance(L"leaf ref 2", L"Leaf").endDefinition();
    build.instance(L"branch ref", L"Branch");
    built();
    const auto& table = doc.m_instance_definition_table;
    const CRhinoInstanceDefinition& leaf = *table[build.definitionIndex(L"Leaf")];
    const CRhinoInstanceDefinition& branch = *table[build.definitionIndex(L"Branch")];
    const CRhinoInstanceDefinition& unused = *table[build.definitionIndex(L"Unused")];
    ON_SimpleArray<const CRhinoInstanceObject*> references;
    // With 0 only top-level references count, and Leaf has none. With 1 its two nested references
    // count, one in Branch and one in Unused. Branch has one top-level reference.
    EXPECT_EQ(leaf.GetReferences(references, 0), 0);
    EXPECT_EQ(leaf.GetReferences(references, 1), 2);
    EXPECT_EQ(branch.GetReferences(references, 0), 1);
    ON_SimpleArray<const CRhinoInstanceDefinition*> containers;
    // Both Branch and Unused contain a reference to Leaf, so Leaf has 2 containers.
    EXPECT_EQ(leaf.GetContainers(containers), 2);
    // Leaf counts as used only when nesting is allowed, through Branch, which has a top-level
    // reference. Unused has no reference at any depth, so it is never in use.
    EXPECT_EQ(leaf.InUse(0), 0);
    EXPECT_EQ(leaf.InUse(1), 1);
    EXPECT_EQ(unused.InUse(1), 0);
    EXPECT_EQ(unused.InUse(2), 0);
    EXPECT_EQ(leaf.InUse(2), 1);
    // UsesLayer looks through nested definitions. Branch holds only a reference to Leaf, whose
    // part lies on Inner layer.
    EXPECT_TRUE(branch.UsesLayer(build.layerIndex(L"Inner layer")));
    EXPECT_FALSE(branch.UsesLayer(build.layerIndex(L"Spare")));
    EXPECT_TRUE(build.object(L"leaf part").IsInstanceDefinitionGeometry());
    // An instance reference is meshable although it holds no geometry of its own.
    EXPECT_TRUE(build.object(L"branch ref").IsMeshable(ON::any_mesh));
    EXPECT_EQ(table[99], nullptr);
    EXPECT_EQ(table.FindInstanceDefinition(ON_CreateUuid(), true), -1);
    // A reference to a definition the document does not hold has none.
    const CRhinoObject& dangling =
        edit.addObject(std::make_unique<CRhinoInstanceObject>(ON_CreateUuid(), ON_Xform()), ON_3dmObjectAttributes());
    EXPECT_EQ(CRhinoInstanceObject::Cast(&dangling)->InstanceDefinition(), nullptr);
    EXPECT_TRUE(dangling.BoundingBox().IsEmpty());
}

TEST_F(DocumentTest, MeshesAreMadeOnDemandPerTypeOrNotAtAll)
{
    const unsigned preview = rhinohost::meshTypeBit(ON::preview_mesh);
    // From the expectations, the builder's meshing settings let "preview only" make just the
    // preview mesh, and let "stuck" make none at all.
    build.brep(L"fresh").extrusion(L"beam").brep(L"preview only").meshing(rhinohost::allMeshTypes, preview, 0);
    build.subd(L"stuck").meshing(rhinohost::allMeshTypes, 0, 0).curve(L"wire").mesh(L"mesh");
    built();
    struct Case {
        const wchar_t* object;
        std::vector<int> madeByType; // render, analysis, preview
    };
    const Case cases[] = {{L"fresh", {1, 1, 1}}, {L"beam", {1, 1, 1}}, {L"preview only", {0, 0, 1}},
                          {L"stuck", {0, 0, 0}}, {L"wire", {0, 0, 0}}, {L"mesh", {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ON_String(ON_wString(c.object)).str());
        const CRhinoObject& object = build.object(c.object);
        // Types 1 to 3 are render, analysis and preview, in the order of madeByType. CreateMeshes
        // returns how many it made, and GetMeshes then finds the same number.
        for (int type = 1; type <= 3; ++type) {
            const auto meshType = static_cast<ON::mesh_type>(type);
            EXPECT_EQ(object.CreateMeshes(meshType, object.GetRenderMeshParameters()), c.madeByType[size_t(type - 1)]);
            ON_SimpleArray<const ON_Mesh*> meshes;
            EXPECT_EQ(object.GetMeshes(meshType, meshes), c.madeByType[size_t(type - 1)]);
        }
    }
    // "Stuck" still counts as meshable although it makes no mesh, while a curve does not.
    EXPECT_TRUE(build.object(L"stuck").IsMeshable(ON::any_mesh));
    EXPECT_FALSE(build.object(L"wire").IsMeshable(ON::any_mesh));
    ON_SimpleArray<const ON_Mesh*> meshes;
    EXPECT_EQ(build.object(L"mesh").GetMeshes(ON::render_mesh, meshes), 1);
    // A mesh object's render mesh is its own mesh, the same pointer.
    EXPECT_EQ(meshes[0], static_cast<const CRhinoMeshObject&>(build.object(L"mesh")).Mesh());
}

TEST_F(DocumentTest, CustomRenderMeshesAnswerWhatTheProviderMakes)
{
    // Three setups: none has a provider that returns null, empty has a provider with no instances,
    // and two copies empty and adds two meshes. Of those two, the first names an owner the
    // document does not hold and carries a translation, and the second names the nil id.
    rhinohost::CustomRenderMeshSetup none;
    none.provider = true;
    none.nullResult = true;
    rhinohost::CustomRenderMeshSetup empty;
    empty.provider = true;
    rhinohost::CustomRenderMeshSetup two = empty;
    const ON_UUID unknownOwner = ON_CreateUuid();
    two.instances.push_back({unknownOwner, std::make_shared<const ON_Mesh>(triangle()), nullptr,
                             ON_Xform::TranslationTransformation(1, 0, 0)});
    two.instances.push_back({ON_nil_uuid, std::make_shared<const ON_Mesh>(unitCube()), nullptr, ON_Xform()});
    build.mesh(L"plain").mesh(L"null").customMeshes(none).mesh(L"empty").customMeshes(empty);
    build.mesh(L"two").customMeshes(two);
    built();
    const CRhRdkObjectAncestry ancestry;
    // An object without a provider has no custom meshes. "Null" reports them for any_mesh but not
    // for analysis_mesh.
    EXPECT_FALSE(build.object(L"plain").HasCustomRenderMeshes(ON::render_mesh));
    EXPECT_TRUE(build.object(L"null").HasCustomRenderMeshes(ON::any_mesh));
    EXPECT_FALSE(build.object(L"null").HasCustomRenderMeshes(ON::analysis_mesh));
    // A null result gives no set at all, while the empty provider gives a set with nothing in it.
    EXPECT_EQ(build.object(L"null").RenderMeshes(ON::render_mesh, nullptr, ancestry), nullptr);
    EXPECT_TRUE(build.object(L"empty").RenderMeshes(ON::render_mesh, nullptr, ancestry)->IsEmpty());
    const auto meshes = build.object(L"two").RenderMeshes(ON::render_mesh, nullptr, ancestry);
    auto it = meshes->Iterator();
    const auto* first = it.Next();
    ASSERT_NE(first, nullptr);
    // Instances come back in the order pushed, and each keeps its owner id, transform and mesh as
    // given. The triangle has 3 vertices.
    EXPECT_EQ(first->ObjectId(), unknownOwner);
    EXPECT_EQ(first->InstanceTransform(), ON_Xform::TranslationTransformation(1, 0, 0));
    EXPECT_EQ(first->Mesh()->VertexCount(), 3);
    EXPECT_NE(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

// Rhino 7 and 6 ask the manager for the same meshes: the set names the owners the document knows.
TEST_F(DocumentTest, TheCustomRenderMeshManagerFillsASetWithTheProvidersMeshes)
{
    rhinohost::CustomRenderMeshSetup none;
    none.provider = true;
    none.nullResult = true;
    rhinohost::CustomRenderMeshSetup two;
    two.provider = true;
    build.mesh(L"owner").mesh(L"plain").mesh(L"null").customMeshes(none);
    built();
    // The owner's id is read after built(), so the first instance names an object the document
    // holds.
    const ON_UUID owner = build.object(L"owner").Attributes().m_uuid;
    two.instances.push_back({owner, std::make_shared<const ON_Mesh>(triangle()), nullptr,
                             ON_Xform::TranslationTransformation(1, 0, 0)});
    two.instances.push_back({ON_CreateUuid(), std::make_shared<const ON_Mesh>(unitCube()), nullptr, ON_Xform()});
    // The provider is attached to "plain" after the build, so the manager is asked about an object
    // that had no custom meshes when it was added.
    CRhinoObject& asked = const_cast<CRhinoObject&>(build.object(L"plain"));
    rhinohost::setCustomRenderMeshes(asked, two);

    const IRhRdkCustomRenderMeshManager& manager = RhRdkCustomRenderMeshManager();
    const ON_Viewport viewport;
    const ON_UUID renderer = RhinoDefaultRendererId();
    // "Owner" has no provider, so the answer is false. "Null" answers true even though its
    // provider yields nothing. A null object answers false.
    EXPECT_FALSE(manager.HasCustomRenderMeshes(viewport, &build.object(L"owner"), doc, renderer));
    EXPECT_TRUE(manager.HasCustomRenderMeshes(viewport, &build.object(L"null"), doc, renderer));
    EXPECT_FALSE(manager.HasCustomRenderMeshes(viewport, nullptr, doc, renderer));

    std::unique_ptr<IRhRdkCustomRenderMeshes> set(IRhRdkCustomRenderMeshes::New());
    // When the provider returns null, CustomRenderMeshes returns false and leaves the set empty.
    EXPECT_FALSE(manager.CustomRenderMeshes(viewport, &build.object(L"null"), doc, renderer, *set));
    EXPECT_EQ(set->Count(), 0);
    ASSERT_TRUE(manager.CustomRenderMeshes(viewport, &asked, doc, renderer, *set));
    EXPECT_EQ(set->Object(), &asked);
    ASSERT_EQ(set->Count(), 2);
    // Owner resolves the instance's id to the document's object. An id the document does not hold
    // gives null, and an index past the count gives no mesh.
    EXPECT_EQ(set->Owner(0), &build.object(L"owner"));
    EXPECT_EQ(set->Mesh(0)->VertexCount(), 3);
    EXPECT_EQ(set->InstanceTransform(0), ON_Xform::TranslationTransformation(1, 0, 0));
    EXPECT_EQ(set->Owner(1), nullptr) << "an owner the document does not know";
    EXPECT_EQ(set->Mesh(2), nullptr);

    // Rhino 6 fills a set of the object on the stack; asking again replaces what it held.
    CRhRdkCustomRenderMeshes onStack(&asked);
    // Asking twice leaves 2 meshes, not 4, because each call replaces what the set held.
    ASSERT_TRUE(manager.CustomRenderMeshes(viewport, &asked, doc, renderer, onStack));
    ASSERT_TRUE(manager.CustomRenderMeshes(viewport, &asked, doc, renderer, onStack));
    EXPECT_EQ(onStack.Count(), 2);
}

TEST_F(DocumentTest, TheProgressMeterKeepsARecord)
{
    std::vector<rhinohost::MeterStep> shown;
    // The sink sees each step as it is taken, and the record is kept with the document. Comparing
    // the two shows that nothing is shown that is not recorded.
    rhinohost::setMeterSink([&](const CRhinoDoc&, const rhinohost::MeterStep& step) { shown.push_back(step); });
    doc.StatusBarProgressMeterStart(0, 200, L"Sending", true, true);
    doc.StatusBarProgressMeterPos(50, true);
    // A second argument of false moves the meter relative to where it is: 50 + 25 = 75. The record
    // is start, 50, 75, end, four steps in all.
    EXPECT_EQ(doc.StatusBarProgressMeterPos(25, false), 75);
    doc.StatusBarProgressMeterEnd();
    // Clearing the sink keeps later meter calls from reaching the lambda, which holds a reference
    // to shown.
    rhinohost::setMeterSink({});
    const auto record = rhinohost::meterRecord(doc);
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0].kind, rhinohost::MeterStep::started);
    EXPECT_EQ(record[0].upper, 200);
    EXPECT_EQ(record[0].label, L"Sending");
    EXPECT_EQ(record[2].position, 75);
    EXPECT_EQ(record[3].kind, rhinohost::MeterStep::ended);
    EXPECT_EQ(shown, record);
}

TEST_F(DocumentTest, LayerManagerSelectionFilesAndDocumentsAreFound)
{
    build.layer(L"A").layer(L"B");
    built();
    ON_SimpleArray<int> selected;
    // With nothing selected the count is 0. The selection comes back in the order set, 2 first.
    // Once the manager is hidden, the call gives -1 and fills nothing.
    EXPECT_EQ(RhinoLayerManagerSelectedLayers(doc, selected), 0);
    edit.setLayerManagerSelection({2, 1});
    EXPECT_EQ(RhinoLayerManagerSelectedLayers(doc, selected), 2);
    EXPECT_EQ(selected[0], 2);
    edit.setLayerManagerVisible(false);
    ON_SimpleArray<int> hidden;
    EXPECT_EQ(RhinoLayerManagerSelectedLayers(doc, hidden), -1);
    EXPECT_EQ(hidden.Count(), 0);

    TempDir folder("files");
    const auto file = folder / "wood.jpg";
    std::ofstream(file) << "x";
    EXPECT_TRUE(CRhinoFileUtilities::FileExists(wide(file).c_str()));
    // A folder does not count as an existing file, nor does a missing name or a null pointer.
    EXPECT_FALSE(CRhinoFileUtilities::FileExists(wide(folder.path()).c_str()));
    EXPECT_FALSE(CRhinoFileUtilities::FileExists(wide(folder / "stone.jpg").c_str()));
    EXPECT_FALSE(CRhinoFileUtilities::FileExists(nullptr));

    // A serial number finds its document again, and a second document gets a different one.
    EXPECT_EQ(CRhinoDoc::FromRuntimeSerialNumber(doc.RuntimeSerialNumber()), &doc);
    CRhinoDoc other;
    EXPECT_NE(other.RuntimeSerialNumber(), doc.RuntimeSerialNumber());
    // An object that was never added has no document and the default layer.
    CRhinoMeshObject loose(triangle());
    EXPECT_EQ(loose.Document(), nullptr);
    EXPECT_FALSE(loose.IsActiveInDocument());
    EXPECT_EQ(loose.ObjectLayer().Index(), -1);
}

TEST_F(DocumentTest, WorkersReadWhileTheUserInterfaceThreadEdits)
{
    build.layer(L"L");
    for (int i = 0; i < 50; ++i)
        build.brep(L"part " + std::to_wstring(i)).on(L"L");
    built();
    std::vector<ON_UUID> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(build.object(L"part " + std::to_wstring(i)).Id());
    // The serial is taken once. Each worker pass then resolves every id through FromId, as a
    // plug-in worker would, instead of holding object pointers across edits.
    const unsigned serial = doc.RuntimeSerialNumber();
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                for (const ON_UUID& id : ids) {
                    const CRhinoObject* object = CRhinoObject::FromId(serial, id);
                    if (!object)
                        continue;
                    // Reads a plug-in worker makes, including meshing on demand.
                    object->CreateMeshes(ON::render_mesh, object->GetRenderMeshParameters());
                    ON_SimpleArray<const ON_Mesh*> meshes;
                    object->GetMeshes(ON::render_mesh, meshes);
                    const int layer = object->Attributes().m_layer_index;
                    (void)object->ObjectLayer().IsVisible();
                    (void)doc.m_layer_table[layer].Name();
                    ++reads;
                }
            }
        });
    }
    // Edits start once every worker could be reading, so that reads and edits really overlap.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until at least 4 reads are counted, or until the 10 s deadline passes, so the test
    // cannot hang if the workers never get going.
    while (reads.load() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const int layer = build.layerIndex(L"L");
    // Each round moves object round % 50, renames (round + 7) % 50, flips the layer's visibility
    // and refreshes the mesh of (round + 3) % 50. In round 45 that is objects 45, 2 and 48, so the
    // edits land on different objects in one round.
    for (int round = 0; round < 200; ++round) {
        const CRhinoObject& object = *doc.LookupObject(ids[size_t(round % 50)]);
        edit.transformObject(object, ON_Xform::TranslationTransformation(0.1, 0, 0));
        ON_3dmObjectAttributes attributes = doc.LookupObject(ids[size_t((round + 7) % 50)])->Attributes();
        attributes.m_name += L"*";
        edit.modifyAttributes(*doc.LookupObject(ids[size_t((round + 7) % 50)]), attributes);
        ON_Layer settings = doc.m_layer_table[layer];
        settings.SetVisible(!settings.IsVisible());
        edit.modifyLayer(layer, settings);
        edit.updateObjectMesh(*doc.LookupObject(ids[size_t((round + 3) % 50)]), ON::render_mesh);
    }
    stop = true;
    for (auto& worker : workers)
        worker.join();
    // The test passes when the workers read at least once and then join, with no crash or hang
    // while the edits were made.
    EXPECT_GT(reads.load(), 0);
}
