// The two scene walkers over small documents: which meshes they report, with which owner,
// material and world transform, and when a material depends on the enclosing instance.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "RhRdkDocument.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdk.h"
#include "sync/MeshEntry.h"
#include "sync/Q7RhVisitorV2.h"
#include "sync/exporterSimple/q7RhExporterSimple.h"

namespace {

// These transforms don't commute, so the order of products in the expectations is observable. Ti *
// Tj scales by 2 and then moves by 10, while Tj * Ti would move by 20.
const ON_Xform Ti = ON_Xform::TranslationTransformation(10, 0, 0);
const ON_Xform Tj = ON_Xform::DiagonalTransformation(2.0);
const ON_Xform Tc = ON_Xform::TranslationTransformation(0, 1, 0);
const ON_Xform I = ON_Xform::IdentityTransformation;

// A custom mesh for which the provider gives no material: Rhino 8 resolves none (the document
// default); Rhino 7 and 6 take the owner's own render material.
const wchar_t* const kOwnersMaterialUnlessGiven = buildversion::kMajor >= 8 ? L"<default>" : L"Provider";

// v2 runs Q7RhVisitorV2 and v1 runs Q7RhVisitor.
enum class Walker { v2, v1 };
// The entry point: visitObject, visitInstance or visitInstanceDefinition, with the start chosen by
// name in Case::what.
enum class Start { object, instance, definition };

// One reported mesh: owner name, material name ("<default>" for the document default, "<none>"
// for kind 3), world transform and the mesh's vertex count.
struct Report {
    std::wstring owner;
    std::wstring material;
    ON_Xform world;
    // An expected count of 0 means the vertex count is not checked.
    int vertices = 0;
};

// One parametrised case. build fills the document; start and what choose the entry point; expected
// lists the reports in their order; dependsOnInstance is the walker's flag after the walk.
struct Case {
    const char* name;
    Walker walker;
    std::function<void(DocumentBuilder&)> build;
    Start start;
    std::wstring what;
    std::vector<Report> expected;
    bool dependsOnInstance = false;
    // Rhino 7 and 6 ask the custom render mesh manager for the active view's viewport.
    bool activeView = true;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::wstring materialName(const CRhinoDoc& doc, const CRhRdkMaterial* material)
{
    if (!material)
        return L"<none>";
    if (material == &CRhRdkDocument::Get(doc).DefaultMaterial())
        return L"<default>";
    return std::wstring(material->InstanceName().Array());
}

bool sameXform(const ON_Xform& a, const ON_Xform& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a.m_xform[r][c] - b.m_xform[r][c]) > 1e-12)
                return false;
    return true;
}

// A quad and a triangle: two pieces told apart by their vertex counts.
ON_Mesh quad()
{
    ON_Mesh mesh;
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        mesh.m_V.Append(ON_3fPoint(float(x), float(y), 0));
    ON_MeshFace face;
    face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = 2, face.vi[3] = 3;
    mesh.m_F.Append(face);
    return mesh;
}

rhinohost::CustomRenderMeshSetup customSet(const ON_UUID& owner, const ON_Xform& xform,
                                           const CRhRdkMaterial* material = nullptr)
{
    // A provider set with one triangle instance for owner. With the default null material, the
    // provider gives no material of its own.
    rhinohost::CustomRenderMeshSetup setup;
    setup.provider = true;
    setup.instances.push_back({owner, std::make_shared<const ON_Mesh>(triangle()), material, xform});
    return setup;
}

class SceneWalkers : public ::testing::TestWithParam<Case> {
protected:
    std::vector<Report> walk(const Case& c, bool& dependsOnInstance)
    {
        // The view is added only when the case wants one. The Rhino 7 and 6 case without one
        // checks the fallback to the object's own meshes.
        if (c.activeView)
            build.view(L"Perspective", ON::perspective_view, true);
        c.build(build);
        build.done();
        std::vector<Report> reports;
        // A generic lambda, so both walker types share the start and the checks that follow.
        auto start = [&](auto& walker) {
            if (c.start == Start::definition) {
                const int index = build.definitionIndex(c.what);
                walker.visitInstanceDefinition(doc.m_instance_definition_table[index]);
            } else if (c.start == Start::instance) {
                walker.visitInstance(CRhinoInstanceObject::Cast(&build.object(c.what)));
            } else {
                walker.visitObject(&build.object(c.what));
            }
            dependsOnInstance = walker.dependsOnInstance;
            // After any walk, both stacks must be empty again: every entry pushed during the walk
            // was popped.
            EXPECT_TRUE(walker.ancestry.empty());
            EXPECT_TRUE(walker.transforms.empty());
        };
        if (c.walker == Walker::v2) {
            Q7RhVisitorV2 walker(ON::render_mesh, &doc);
            std::vector<MeshEntry> entries;
            walker.meshCallback = [&](const CRhinoObject& owner, ON_MeshWrapper mesh, MaterialIdentifier material,
                                      const ON_Xform& world) {
                // Kind 3 and a null material always come together, in both directions.
                EXPECT_EQ(material.kind == 3, material.material == nullptr);
                // V2 entries are gathered and converted only after the walk, as in the continuous
                // sync; the mesh wrapper is moved in so it stays readable.
                entries.push_back({&owner, std::move(mesh), material, world});
            };
            start(walker);
            for (const MeshEntry& e : entries)
                reports.push_back({std::wstring(e.object->Attributes().m_name.Array()),
                                   materialName(doc, e.material.material), e.xform, e.mesh.get()->m_V.Count()});
        } else {
            Q7RhVisitor walker(ON::render_mesh, &doc);
            walker.meshCallback = [&](const CRhinoObject& owner, const ON_Mesh& mesh, const CRhRdkMaterial* material,
                                      const ON_Xform& world) {
                // V1 hands over a plain mesh reference, so its vertices are read inside the
                // callback.
                reports.push_back({std::wstring(owner.Attributes().m_name.Array()), materialName(doc, material), world,
                                   mesh.m_V.Count()});
            };
            start(walker);
        }
        return reports;
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
};

TEST_P(SceneWalkers, ReportEachRenderMesh)
{
    const Case& c = GetParam();
    bool dependsOnInstance = false;
    const std::vector<Report> reports = walk(c, dependsOnInstance);
    // The sizes are checked first, so the indexed comparisons below stay in range.
    ASSERT_EQ(reports.size(), c.expected.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].owner, c.expected[i].owner);
        EXPECT_EQ(reports[i].material, c.expected[i].material);
        EXPECT_TRUE(sameXform(reports[i].world, c.expected[i].world));
        if (c.expected[i].vertices) {
            EXPECT_EQ(reports[i].vertices, c.expected[i].vertices);
        }
    }
    EXPECT_EQ(dependsOnInstance, c.dependsOnInstance);
}

// Both walkers agree except where a walk starts at a definition.
std::vector<Case> cases()
{
    std::vector<Case> all;
    // Adds the case as written for V2, then an identical copy set to V1.
    auto both = [&](Case c) {
        all.push_back(c);
        c.walker = Walker::v1;
        all.push_back(c);
    };

    both({"TwoRenderMeshesOfATopLevelObject", Walker::v2,
          [](DocumentBuilder& b) { b.renderMaterial(L"Red").mesh(L"obj").withMaterial(L"Red").pieces({quad(), triangle()}); },
          Start::object, L"obj", {{L"obj", L"Red", I, 4}, {L"obj", L"Red", I, 3}}});
    both({"ObjectWithoutMaterialGetsTheDocumentDefault", Walker::v2, [](DocumentBuilder& b) { b.mesh(L"obj"); },
          Start::object, L"obj", {{L"obj", L"<default>", I}}});
    both({"NestedInstancesMultiplyOutermostFirst", Walker::v2,
          [](DocumentBuilder& b) {
              b.definition(L"J").mesh(L"m").endDefinition();
              b.definition(L"I").instance(L"j", L"J", Tj).endDefinition();
              b.instance(L"i", L"I", Ti);
          },
          Start::instance, L"i", {{L"m", L"<default>", Ti * Tj}}});
    both({"CustomMeshInsideNestedInstances", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"Provider").mesh(L"owner").withMaterial(L"Provider");
              const ON_UUID owner = b.object(L"owner").Id();
              b.definition(L"J").mesh(L"c").customMeshes(customSet(owner, Tc)).endDefinition();
              b.definition(L"I").instance(L"j", L"J", Tj).endDefinition();
              b.instance(L"i", L"I", Ti);
          },
          Start::instance, L"i", {{L"owner", kOwnersMaterialUnlessGiven, Ti * Tj * Tc, 3}}});
    both({"CustomMeshesSkipAnUnknownOwnerAndUseTheirOwnMaterial", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"Glass").mesh(L"owner");
              rhinohost::CustomRenderMeshSetup setup = customSet(ON_CreateUuid(), Tc);
              setup.instances.push_back({b.object(L"owner").Id(), std::make_shared<const ON_Mesh>(quad()),
                                         &b.rdkMaterial(L"Glass"), Tc});
              b.mesh(L"c").customMeshes(setup);
          },
          Start::object, L"c", {{L"owner", L"Glass", Tc, 4}}});
    both({"EmptyCustomMeshSetFallsBackToTheObjectsMeshes", Walker::v2,
          [](DocumentBuilder& b) {
              rhinohost::CustomRenderMeshSetup setup;
              setup.provider = true;
              b.mesh(L"c").customMeshes(setup);
          },
          Start::object, L"c", {{L"c", L"<default>", I, 24}}});
    // A provider that makes nothing leaves the object's own meshes in place.
    both({"ProviderThatMakesNothingFallsBackToTheObjectsMeshes", Walker::v2,
          [](DocumentBuilder& b) {
              rhinohost::CustomRenderMeshSetup setup;
              setup.provider = true;
              setup.nullResult = true;
              b.mesh(L"c").customMeshes(setup);
          },
          Start::object, L"c", {{L"c", L"<default>", I, 24}}});
    if (buildversion::kMajor < 8) {
        // The manager answers for a viewport: without an active view the object's own meshes count.
        Case c{"WithoutAnActiveViewTheObjectsOwnMeshes", Walker::v2,
               [](DocumentBuilder& b) {
                   b.mesh(L"owner");
                   const ON_UUID owner = b.object(L"owner").Id();
                   b.mesh(L"c").customMeshes(customSet(owner, Tc));
               },
               Start::object, L"c", {{L"c", L"<default>", I, 24}}};
        // Skips adding the Perspective view in walk().
        c.activeView = false;
        both(c);
    }
    both({"NestedInstanceWithCustomMeshesIsVisitedAsAnObject", Walker::v2,
          [](DocumentBuilder& b) {
              b.mesh(L"owner");
              const ON_UUID owner = b.object(L"owner").Id();
              b.definition(L"J").mesh(L"m").endDefinition();
              b.definition(L"I").instance(L"j", L"J", Tj).customMeshes(customSet(owner, Tc)).endDefinition();
              b.instance(L"i", L"I", Ti);
          },
          Start::instance, L"i", {{L"owner", L"<default>", Ti * Tc, 3}}});
    both({"FromParentThroughFromParentToFromLayer", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"LayerL").layer(L"L").layerMaterial(L"LayerL");
              b.definition(L"J").mesh(L"m").materialFromParent().endDefinition();
              b.definition(L"I").instance(L"j", L"J", Tj).materialFromParent().endDefinition();
              b.instance(L"i", L"I", Ti).on(L"L");
          },
          Start::instance, L"i", {{L"m", L"LayerL", Ti * Tj}}, true});
    both({"FromObjectParentWithoutMaterialStopsTheWalk", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"Own").layer(L"Members").layerMaterial(L"Own");
              b.definition(L"D").mesh(L"m").on(L"Members").materialFromParent().endDefinition();
              b.instance(L"i", L"D", Ti).attributes([](ON_3dmObjectAttributes& a) {
                  a.SetMaterialSource(ON::material_from_object);
                  a.m_material_index = -1;
              });
          },
          Start::instance, L"i", {{L"m", L"Own", Ti}}, true});
    both({"FromObjectParentWithoutMaterialLeavesTheDefault", Walker::v2,
          [](DocumentBuilder& b) {
              b.definition(L"D").mesh(L"m").materialFromParent().endDefinition();
              b.instance(L"i", L"D", Ti).attributes([](ON_3dmObjectAttributes& a) {
                  a.SetMaterialSource(ON::material_from_object);
                  a.m_material_index = -1;
              });
          },
          Start::instance, L"i", {{L"m", L"<default>", Ti}}, true});
    // A reference object on a reference layer goes by the document's default attributes (material
    // from layer), so the enclosing instance's material does not reach it.
    both({"ReferenceMemberOnAReferenceLayerGoesByTheDefaultAttributes", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"Green").renderMaterial(L"Linked");
              b.layer(L"Linked").referenceLayer().layerMaterial(L"Linked");
              b.definition(L"D").mesh(L"m").on(L"Linked").reference().materialFromParent().endDefinition();
              b.instance(L"i", L"D", Ti).withMaterial(L"Green");
          },
          Start::instance, L"i", {{L"m", L"Linked", Ti}}});
    both({"SubObjectMaterialOnComponentOneOnly", Walker::v2,
          [](DocumentBuilder& b) {
              b.renderMaterial(L"Green").renderMaterial(L"Blue");
              b.definition(L"D")
                  .mesh(L"m")
                  .materialFromParent()
                  .pieces({quad(), triangle()})
                  .componentMaterial(1, L"Blue")
                  .endDefinition();
              b.instance(L"i", L"D", Ti).withMaterial(L"Green");
          },
          Start::instance, L"i", {{L"m", L"<default>", Ti, 4}, {L"m", L"Blue", Ti, 3}}});
    both({"HiddenMembersAndLayersAreSkipped", Walker::v2,
          [](DocumentBuilder& b) {
              b.layer(L"Off").invisible().layer(L"NotInModel").modelInvisible();
              b.definition(L"D")
                  .mesh(L"offLayer").on(L"Off")
                  .mesh(L"notInModel").on(L"NotInModel")
                  .mesh(L"hidden").hidden()
                  .mesh(L"noSpace").space(ON::no_space)
                  .mesh(L"shown")
                  .endDefinition();
              b.instance(L"i", L"D");
          },
          // Rhino 7 and 6 test the layer's own visibility only.
          Start::instance, L"i",
          buildversion::kMajor >= 8
              ? std::vector<Report>{{L"shown", L"<default>", I}}
              : std::vector<Report>{{L"notInModel", L"<default>", I}, {L"shown", L"<default>", I}}});
    // An object without a mesh of the asked type gets render, analysis, then preview meshes.
    for (auto [name, creatable, count] : {std::tuple{"CreatesRenderMeshes", ON::render_mesh, 1},
                                          {"CreatesAnalysisMeshes", ON::analysis_mesh, 1},
                                          {"CreatesPreviewMeshes", ON::preview_mesh, 1},
                                          {"ObjectWithoutAnyMeshIsSkipped", ON::default_mesh, 0}}) {
        // Each case lets exactly one mesh type be created. default_mesh stands for none, with bits
        // 0, and then nothing is reported.
        const unsigned int bits = creatable == ON::default_mesh ? 0 : rhinohost::meshTypeBit(creatable);
        Case c{name, Walker::v2,
               [bits](DocumentBuilder& b) { b.brep(L"obj").meshing(rhinohost::allMeshTypes, bits, 0); },
               Start::object, L"obj", {}};
        if (count)
            c.expected = {{L"obj", L"<default>", I, 24}};
        both(c);
    }

    // A walk from a definition: the continuous sync's walker leaves from-parent members to the
    // node that places the definition; the export's has no ancestry and gives their own material.
    auto fromDefinition = [](DocumentBuilder& b) {
        b.renderMaterial(L"Green");
        b.definition(L"J").mesh(L"nested").materialFromParent().endDefinition();
        b.definition(L"D").mesh(L"direct").materialFromParent().endDefinition();
        b.definition(L"E").instance(L"j", L"J", Tj).withMaterial(L"Green").endDefinition();
    };
    // From D nothing places the direct member, so its from-parent material stays null and the flag
    // is set.
    all.push_back({"V2FromDefinitionLeavesDirectFromParentMembersWithout", Walker::v2, fromDefinition,
                   Start::definition, L"D", {{L"direct", L"<none>", I}}, true});
    // From E, the nested member's parent j (Green) lies inside the walk, so the flag stays false.
    // The world is Tj alone, since the walk starts at the definition.
    all.push_back({"V2FromDefinitionTakesANestedInstancesMaterial", Walker::v2, fromDefinition, Start::definition,
                   L"E", {{L"nested", L"Green", Tj}}, false});
    // V1 keeps no ancestry, so the member gets the document default and the flag stays false.
    all.push_back({"V1FromDefinitionGivesTheMembersOwnMaterial", Walker::v1, fromDefinition, Start::definition, L"D",
                   {{L"direct", L"<default>", I}}, false});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& param)
{
    // The suffix keeps names unique, because both() adds each case name twice.
    return std::string(param.param.name) + (param.param.walker == Walker::v2 ? "_V2" : "_V1");
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneWalkers, ::testing::ValuesIn(cases()), caseName);

TEST(SceneWalkersFailures, EmptyCallbackThrowsAtTheFirstMesh)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    build.mesh(L"obj");
    Q7RhVisitorV2 v2(ON::render_mesh, &doc);
    // With meshCallback unset, calling the empty std::function throws at the first mesh, for each
    // walker.
    EXPECT_THROW(v2.visitObject(&build.object(L"obj")), std::bad_function_call);
    Q7RhVisitor v1(ON::render_mesh, &doc);
    EXPECT_THROW(v1.visitObject(&build.object(L"obj")), std::bad_function_call);
}

TEST(SceneWalkersFailures, InstanceWithoutDefinitionIsSkipped)
{
    CRhinoDoc doc;
    DocumentBuilder(doc).done();
    ON_3dmObjectAttributes attributes;
    // The instance's definition id is fresh, so no definition has it.
    CRhinoObject& orphan = rhinohost::DocumentEditor(doc).addObject(
        std::make_unique<CRhinoInstanceObject>(ON_CreateUuid(), Ti), attributes);
    int reported = 0;
    Q7RhVisitorV2 v2(ON::render_mesh, &doc);
    v2.meshCallback = [&](const CRhinoObject&, ON_MeshWrapper, MaterialIdentifier, const ON_Xform&) { ++reported; };
    v2.visitInstance(CRhinoInstanceObject::Cast(&orphan));
    Q7RhVisitor v1(ON::render_mesh, &doc);
    v1.meshCallback = [&](const CRhinoObject&, const ON_Mesh&, const CRhRdkMaterial*, const ON_Xform&) { ++reported; };
    v1.visitInstance(CRhinoInstanceObject::Cast(&orphan));
    EXPECT_EQ(reported, 0);
    // Neither walker reports anything, and both leave their stacks empty.
    EXPECT_TRUE(v2.ancestry.empty() && v2.transforms.empty() && v1.ancestry.empty() && v1.transforms.empty());
}

// A hostile file may chain definitions far deeper than any model: the walk stops at the bound
// with a warning naming the definition and still reports everything above it.
TEST(SceneWalkersFailures, DefinitionChainDeeperThanTheBoundIsCutWithAWarning)
{
    // Holds the latest 8 formatted lines; exactly one warning is expected.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
    auto previous = spdlog::default_logger();
    // Warnings go to the sink during the walk. The previous logger is restored before any ASSERT
    // could return early.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("q7plugin", sink));

    CRhinoDoc doc;
    DocumentBuilder build(doc);
    const int levels = 1100;
    build.definition(L"level0").mesh(L"deepest").endDefinition();
    // Level i holds an instance of level i - 1 and its own mesh, "top" + i.
    for (int i = 1; i <= levels; ++i) {
        build.definition(L"level" + std::to_wstring(i))
            .instance(L"ref" + std::to_wstring(i), L"level" + std::to_wstring(i - 1))
            .mesh(L"top" + std::to_wstring(i))
            .endDefinition();
    }
    build.instance(L"root", L"level" + std::to_wstring(levels));

    int reported = 0;
    Q7RhVisitorV2 walker(ON::render_mesh, &doc);
    walker.meshCallback = [&](const CRhinoObject&, ON_MeshWrapper, MaterialIdentifier, const ON_Xform&) { ++reported; };
    walker.visitInstance(CRhinoInstanceObject::Cast(&build.object(L"root")));
    spdlog::set_default_logger(previous);

    // Levels 1100 down to 101 are entered (1000 instances deep); their own meshes are reported.
    EXPECT_EQ(reported, 1000);
    EXPECT_TRUE(walker.ancestry.empty());
    const auto lines = sink->last_formatted();
    ASSERT_EQ(lines.size(), 1u);
    // The warning names, in quotes, the definition where the walk stopped.
    EXPECT_NE(lines[0].find("\"level100\""), std::string::npos) << lines[0];
}

// The continuous sync's entries are sent after the walk: a custom mesh must stay readable when
// the provider has since let go of it.
TEST(SceneWalkersCustomMeshes, EntriesKeepTheirMeshesAfterTheProviderLetsGo)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    // The active view lets Rhino 7 and 6 answer custom meshes.
    build.view(L"Perspective", ON::perspective_view, true).mesh(L"owner").done();
    rhinohost::CustomRenderMeshSetup setup = customSet(build.object(L"owner").Id(), Tc);
    setup.instances.push_back({build.object(L"owner").Id(), std::make_shared<const ON_Mesh>(quad()), nullptr, I});
    build.mesh(L"c").customMeshes(setup).done();
    CRhinoObject& provided = const_cast<CRhinoObject&>(build.object(L"c"));
    // Drops the test's copy of the setup and its mesh pointers.
    setup = {};

    std::vector<MeshEntry> entries;
    Q7RhVisitorV2 walker(ON::render_mesh, &doc);
    walker.meshCallback = [&](const CRhinoObject& owner, ON_MeshWrapper mesh, MaterialIdentifier material,
                              const ON_Xform& world) { entries.push_back({&owner, std::move(mesh), material, world}); };
    walker.visitObject(&provided);
    // Replacing the setup makes the provider let go of its meshes. The entries must still hold the
    // triangle (3 vertices) and the one-face quad.
    rhinohost::setCustomRenderMeshes(provided, rhinohost::CustomRenderMeshSetup{});

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mesh.get()->m_V.Count(), 3);
    EXPECT_EQ(entries[1].mesh.get()->m_V.Count(), 4);
    EXPECT_EQ(entries[1].mesh.get()->m_F.Count(), 1);
}

// The wrapper reads its copy once it has one, and the copy has triangles only.
TEST(ON_MeshWrapper, TriangulatedCopyIsMadeOnceAndReadAfterwards)
{
    const ON_Mesh source = unitCube();
    ON_MeshWrapper wrapper(&source);
    // Before a copy exists, get() returns the source itself.
    EXPECT_EQ(wrapper.get(), &source);
    const std::shared_ptr<ON_Mesh> copy = wrapper.triangulatedCopy();
    EXPECT_EQ(wrapper.get(), copy.get());
    // The copy has 12 faces, all triangles.
    EXPECT_EQ(copy->m_F.Count(), 12);
    // Later calls return the same copy rather than making a new one.
    EXPECT_EQ(wrapper.triangulatedCopy(), copy);
    ON_MeshWrapper moved = std::move(wrapper);
    // Moving the wrapper carries the copy along.
    EXPECT_EQ(moved.get(), copy.get());

    // A wrapper can also hold a shared mesh and read it through get().
    ON_MeshWrapper shared(std::make_shared<const ON_Mesh>(triangle()));
    EXPECT_EQ(shared.get()->m_V.Count(), 3);
}

TEST(MaterialIdentifier, LogTextIsTheInstanceIdOrMaterialSource)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    build.renderMaterial(L"Red");
    const CRhRdkMaterial& red = build.rdkMaterial(L"Red");
    // A null material formats as "material_source" with kind 3. A real material formats as its
    // 36-character instance id, with kind 0.
    EXPECT_EQ(fmt::format("{}", MaterialIdentifier::of(nullptr)), "material_source");
    const std::string text = fmt::format("{}", MaterialIdentifier::of(&red));
    EXPECT_EQ(text, fmt::format("{}", red.InstanceId()));
    EXPECT_EQ(text.size(), 36u);
    EXPECT_EQ(MaterialIdentifier::of(&red).kind, 0);
    EXPECT_EQ(MaterialIdentifier::of(nullptr).kind, 3);
}

TEST(Q7RhinoMtlHelperTidelink, AnswersTheDocumentsDefaultMaterial)
{
    CRhinoDoc doc;
    Q7RhinoMtlHelperTidelink helper(&doc);
    // The Tidelink helper returns the document default, or null without a document; the plain
    // helper returns null even with one.
    EXPECT_EQ(helper.getDefaultMaterial(), &CRhRdkDocument::Get(doc).DefaultMaterial());
    EXPECT_EQ(Q7RhinoMtlHelperTidelink(nullptr).getDefaultMaterial(), nullptr);
    EXPECT_EQ(Q7RhinoMtlHelper(&doc).getDefaultMaterial(), nullptr);
}

} // namespace
