// The block policy on stand-in documents against a real renderer: which references become
// templates, duplicates and standalone nodes, and where the renderer ends up drawing them.
#include "sync/BlockBatchPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "ModelImporter.h"
#include "RenderContentJson.h"
#include "SceneReader.h"
#include "SceneWriter.h"
#include "rhinoSdkObjectIterator.h"
#include "LogCapture.h"
#include "SyncSessionTest.h"
#include "logging/q7LogFormatters.h"
#include "q7wire/WideText.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkInstanceObject.h"
#include "progress/ProgressCallback.h"
#include "sync/exporterSimple/Q7RhinoMtlHelperTidelink.h"
#include "sync/q7RhRenderBuilder.h"

namespace {

using Json = nlohmann::json;

// A reference as the test expects the renderer to draw it: the reference's transform and the
// members' transforms inside its definition (each member a unit cube).
struct Placement {
    ON_Xform reference;
    // Each member is applied before the reference, so a cube vertex v is drawn at reference *
    // member * v, then scaled to centimetres.
    std::vector<ON_Xform> members;
};

ON_Xform translation(double x, double y, double z) { return ON_Xform::TranslationTransformation(x, y, z); }

ON_Xform shear()
{
    ON_Xform x = ON_Xform::IdentityTransformation;
    // Entry [0][1] adds half of y to x, which makes the transform non-orthogonal; the classifier
    // must give it shape 000.
    x[0][1] = 0.5;
    return x;
}

ON_Xform rotation(double degrees, const ON_3dVector& move = ON_3dVector(0, 0, 0))
{
    // Turns about the z axis through the origin first, then moves; degrees are converted to
    // radians.
    return translation(move.x, move.y, move.z) *
           ON_Xform::RotationTransformation(degrees * ON_PI / 180.0, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
}

// Ids are compared as the text fmt prints for ON_UUID, which is the form the scene JSON uses for
// node ids.
std::string text(const ON_UUID& id) { return fmt::format("{}", id); }

// Counts the steps the policy reports.
class CountingProgress : public ProgressCallback {
public:
    void start(uint64_t, uint64_t, const std::wstring&) override {}
    void finish() override {}
    void setPosition(uint64_t) override {}
    // Only advance is recorded; WholeModelSend expects one step per reference.
    void advance(int n) override { steps += n; }
    bool isCancelled() override { return false; }
    void showPosition(int) override {}
    void refresh() override {}

    int steps = 0;
};

class BlockPolicyTest : public SyncSessionTest {
protected:
    // One stand-in document with its sender and policy. Each has ids of its own, so several
    // models share the test's renderer document without meeting.
    struct Model {
        CRhinoDoc doc;
        // DocumentBuilder is initialised with doc, which works because doc is declared first.
        DocumentBuilder build{doc};
        // Created in start. It is declared before policy, so it is destroyed after the policy that
        // holds its raw pointer.
        std::unique_ptr<RhinoRenderBuilder> sender;
        std::unique_ptr<BlockBatchPolicy> policy;

        const CRhinoInstanceObject* reference(const std::wstring& name)
        {
            // Cast gives null when the named object is not an instance reference.
            return CRhinoInstanceObject::Cast(&build.object(name));
        }
        std::string idOf(const std::wstring& name) { return text(build.object(name).Id()); }
        std::string definitionId(const std::wstring& name)
        {
            // This is the text form that template node ids start with, followed by "/" and a
            // material.
            return text(doc.m_instance_definition_table[build.definitionIndex(name)]->Id());
        }
        const CRhinoInstanceDefinition* definition(const std::wstring& name)
        {
            return doc.m_instance_definition_table[build.definitionIndex(name)];
        }
        // The material identifier text of a reference without a material of its own.
        std::string defaultMaterialText()
        {
            // With no default material, the literal "material_source" is used, which is the name
            // the policy gives such templates in these tests.
            const CRhRdkMaterial* material = Q7RhinoMtlHelperTidelink(&doc).getDefaultMaterial();
            return material ? text(material->InstanceId()) : "material_source";
        }
        // Factor from model units to centimetres: millimetres give 0.1, metres give 100.
        double centimetres() const { return 100.0 * doc.ModelUnits().MetersPerUnit(); }
    };

    Model& model()
    {
        // Each model is held by unique_ptr, so the returned reference stays valid while later
        // models grow the vector.
        models.push_back(std::make_unique<Model>());
        return *models.back();
    }

    void start(Model& m)
    {
        // The document is finished before any sender or policy sees it.
        m.build.done();
        m.sender = std::make_unique<RhinoRenderBuilder>(&m.doc, session);
        m.sender->multiChannelCallback = [] {};
        // The policy sends through this model's own sender and reads this model's document.
        m.policy = std::make_unique<BlockBatchPolicy>(m.sender.get(), nullptr, &m.doc, session);
    }

    // The flush the batch exporter runs: the block tasks on one worker, then the duplicates, then
    // the batch to the renderer.
    Json flush(Model& m)
    {
        tf::Taskflow graph = m.policy->build_tasks();
        // A single worker runs the block tasks one after another, which keeps log lines and
        // journal order stable.
        tf::Executor executor(1);
        // get waits for every block task, so the templates exist before flush_references
        // duplicates references from them.
        executor.run(graph).get();
        m.policy->flush_references();
        return sendAndDump();
    }

    static std::map<std::string, Json> nodesById(const Json& scene)
    {
        std::map<std::string, Json> nodes;
        for (const Json& node : scene["nodes"])
            nodes[node["id"].get<std::string>()] = node;
        return nodes;
    }

    static const Json& meshesOf(const std::map<std::string, Json>& nodes, const Json& node)
    {
        // A duplicate has no meshes of its own but names its source in meshesOf. Only one level is
        // followed, and at() throws if the source node is missing.
        if (node.contains("meshes"))
            return node["meshes"];
        return nodes.at(node["meshesOf"].get<std::string>())["meshes"];
    }

    // The positions the renderer draws for the node: its matrix applied to its meshes.
    static std::vector<ON_3dPoint> drawn(const std::map<std::string, Json>& nodes, const Json& node)
    {
        // The matrix is column-major: entries 12 to 14 hold the translation. With m[12] = 10 and
        // the rest identity, a position (1, 2, 3) is drawn at (11, 2, 3). The bottom row is
        // ignored.
        const auto m = node["matrix"].get<std::vector<float>>();
        std::vector<ON_3dPoint> points;
        for (const Json& mesh : meshesOf(nodes, node)) {
            const auto p = mesh["positions"].get<std::vector<float>>();
            // i + 2 < size stops before a trailing incomplete triple.
            for (size_t i = 0; i + 2 < p.size(); i += 3) {
                double out[3];
                for (int r = 0; r < 3; ++r)
                    out[r] = m[r] * p[i] + m[4 + r] * p[i + 1] + m[8 + r] * p[i + 2] + m[12 + r];
                points.emplace_back(out[0], out[1], out[2]);
            }
        }
        return points;
    }

    // Every listed reference is exactly one flag-true node, and the renderer draws it where the
    // document has it, in centimetres.
    static void expectDrawnAsPlaced(Model& m, const Json& scene, const std::map<std::wstring, Placement>& placements)
    {
        const auto nodes = nodesById(scene);
        const ON_Mesh cube = unitCube();
        for (const auto& [name, placement] : placements) {
            SCOPED_TRACE(q7wire::utf8FromWide(name));
            const std::string id = m.idOf(name);
            size_t count = 0;
            for (const Json& node : scene["nodes"])
                count += node["id"] == id;
            ASSERT_EQ(count, 1u);
            const Json& node = nodes.at(id);
            EXPECT_EQ(node["flag"], true);
            std::vector<ON_3dPoint> expected;
            for (const ON_Xform& member : placement.members)
                for (int v = 0; v < cube.VertexCount(); ++v)
                    expected.push_back((placement.reference * member) * ON_3dPoint(cube.m_V[v]) * m.centimetres());
            const std::vector<ON_3dPoint> got = drawn(nodes, node);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[i][k], expected[i][k], 1e-3 * std::max(1.0, std::fabs(expected[i][k])))
                        << "vertex " << i;
        }
    }

    // How often the session called each function since the journal was last cleared.
    std::map<std::string, size_t> callCounts()
    {
        std::map<std::string, size_t> counts;
        // Only entries since the last clearJournal count. Tests clear the journal just before the
        // flush they measure.
        for (const auto& entry : journal())
            ++counts[entry.function];
        return counts;
    }

    std::vector<std::unique_ptr<Model>> models;
};

// The cases fix the three shape characters. The first is 0 for shear, flattening and projective
// transforms. The middle drops with non-uniform scale (101, 100). The last drops with rotation
// (110, 100). Translation and mirror keep 111.
TEST(BlockTransformClass, BitsOfCommonTransforms)
{
    using S = BlockRefNode::Shape;
    ON_Xform scaled = ON_Xform::DiagonalTransformation(1, 2, 3);
    ON_Xform rotatedAndStretched = rotation(30) * ON_Xform::DiagonalTransformation(1, 2, 1);
    ON_Xform projective = ON_Xform::IdentityTransformation;
    // A non-zero bottom-row entry makes the transform projective rather than affine.
    projective[3][0] = 0.5;
    const struct {
        const char* name;
        ON_Xform xform;
        S shape;
    } cases[] = {
        {"identity", ON_Xform::IdentityTransformation, S("111")},
        {"translation", translation(4, 5, 6), S("111")},
        {"non-uniform scale", scaled, S("101")},
        {"mirror", ON_Xform::DiagonalTransformation(-1, 1, 1), S("111")},
        {"rotation", rotation(30, ON_3dVector(1, 2, 3)), S("110")},
        {"rotation with non-uniform scale", rotatedAndStretched, S("100")},
        {"shear", shear(), S("000")},
        {"flat", ON_Xform::DiagonalTransformation(1, 1, 0), S("000")},
        {"not affine", projective, S("000")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockBatchPolicy::classifyTransform(c.xform), c.shape) << c.name;
}

// The whole model sent at once: every reference with a shape bit joins a template of its
// material, the others stay standalone.
TEST_F(BlockPolicyTest, WholeModelSend)
{
    struct Reference {
        ON_Xform xform;
        // The material is a wide string; an empty one is tested by its first character.
        const wchar_t* material; // empty: none of its own
    };
    const struct {
        const char* name;
        ON_UnitSystem units;
        std::vector<Reference> references;
        std::vector<const wchar_t*> templates; // by material; empty: "material_source"
        // The number of references expected without a duplicateOf node.
        size_t standalone;
    } cases[] = {
        {"one translated reference", ON_UnitSystem::Millimeters, {{translation(10, 20, 30), L""}}, {L""}, 0},
        {"in metres", ON_UnitSystem::Meters, {{translation(1, 2, 3), L""}, {translation(-4, 0, 2), L""}}, {L""}, 0},
        {"a shear stays standalone",
         ON_UnitSystem::Millimeters,
         {{translation(1, 0, 0), L""}, {shear(), L""}, {translation(5, 0, 0), L""}},
         {L""},
         1},
        {"two materials, two templates",
         ON_UnitSystem::Millimeters,
         {{translation(1, 0, 0), L"Red"}, {translation(2, 0, 0), L"Blue"}, {translation(3, 0, 0), L"Red"},
          {rotation(45), L"Blue"}},
         {L"Red", L"Blue"},
         0},
        {"similarities alone stay standalone",
         ON_UnitSystem::Millimeters,
         {{rotation(10), L""}, {rotation(20), L""}, {rotation(30), L""}},
         {},
         3},
    };
    // In "two materials", Red sits at x 1 and 3 and Blue at x 2 plus a 45-degree turn, giving two
    // templates and four duplicates. In "similarities alone", every reference is rotated, and the
    // case expects no template and three standalone nodes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& m = model();
        // Both materials are created in every case so that the material ids exist even when
        // unused.
        m.build.units(c.units).renderMaterial(L"Red").renderMaterial(L"Blue");
        // The cube takes its material from the placing reference, which is why templates split by
        // material.
        m.build.definition(L"D").mesh(L"cube").materialFromParent().endDefinition();
        std::map<std::wstring, Placement> placements;
        for (size_t i = 0; i < c.references.size(); ++i) {
            const std::wstring name = L"r" + std::to_wstring(i);
            m.build.instance(name, L"D", c.references[i].xform);
            if (*c.references[i].material)
                m.build.withMaterial(c.references[i].material);
            // Each reference draws the definition's single cube untransformed inside the block.
            placements[name] = {c.references[i].xform, {ON_Xform::IdentityTransformation}};
        }
        start(m);
        CountingProgress progress;
        m.policy->progress = &progress;
        for (const auto& [name, placement] : placements)
            m.policy->add_instance(m.reference(name));
        // Every reference belongs to D, so one block task is pending before the flush and none
        // after it.
        EXPECT_EQ(m.policy->build_tasks().num_tasks(), 1u);
        const Json scene = flush(m);
        EXPECT_EQ(m.policy->build_tasks().num_tasks(), 0u) << "nothing left to send";

        const std::string definition = m.definitionId(L"D");
        std::set<std::string> expectedTemplates;
        for (const wchar_t* material : c.templates)
            expectedTemplates.insert(definition + "/" + (*material ? text(m.build.rdkMaterial(material).InstanceId())
                                                                   : m.defaultMaterialText()));
        std::set<std::string> templates;
        for (const Json& node : scene["nodes"])
            if (node["id"].get<std::string>().rfind(definition, 0) == 0) {
                templates.insert(node["id"].get<std::string>());
                // Templates are never drawn themselves, so their flag is false.
                EXPECT_EQ(node["flag"], false);
            }
        EXPECT_EQ(templates, expectedTemplates);
        const auto nodes = nodesById(scene);
        size_t duplicates = 0;
        for (const auto& [name, placement] : placements)
            duplicates += nodes.count(m.idOf(name)) && nodes.at(m.idOf(name)).contains("duplicateOf");
        EXPECT_EQ(duplicates, c.references.size() - c.standalone);
        EXPECT_EQ(progress.steps, int(c.references.size())) << "one step per reference, standalone or duplicated";
        // progress lives only for this iteration, while the model and its policy last until the
        // end of the test.
        m.policy->progress = nullptr;
        expectDrawnAsPlaced(m, scene, placements);
    }
}

TEST_F(BlockPolicyTest, OneTranslatedReferenceIsDuplicatedWithTheIdentity)
{
    Model& m = model();
    // No materialFromParent here, so the cube resolves the document's default material.
    m.build.units(ON_UnitSystem::Millimeters).definition(L"D").mesh(L"cube").endDefinition();
    m.build.instance(L"r", L"D", translation(10, 20, 30));
    start(m);
    m.policy->add_instance(m.reference(L"r"));
    const Json scene = flush(m);

    // The member resolves the document's default material: every mesh has its own.
    const std::string name = m.definitionId(L"D");
    const auto nodes = nodesById(scene);
    ASSERT_TRUE(nodes.count(name));
    const auto positions = meshesOf(nodes, nodes.at(name))[0]["positions"].get<std::vector<float>>();
    // The 10 mm move appears in the template's own positions as 1 cm, which is why the duplicate's
    // matrix must be the identity.
    EXPECT_FLOAT_EQ(positions[0], 1.0f) << "built at the reference's translation, in centimetres";
    const Json& duplicate = nodes.at(m.idOf(L"r"));
    EXPECT_EQ(duplicate["duplicateOf"], name);
    const auto matrix = duplicate["matrix"].get<std::vector<float>>();
    // Identity in the same column-major layout as the node matrices.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix[i], identity[i], 1e-6) << i;

    // The reference's earlier node of that name goes first.
    std::vector<std::string> order;
    // Only deletes and duplicates are kept, to check that the reference's old node is removed
    // before its duplicate is made.
    for (const auto& entry : journal())
        if (entry.function == "MaxDeleteNode" || entry.function == "MaxDuplicateNode")
            order.push_back(entry.function);
    EXPECT_EQ(order, (std::vector<std::string>{"MaxDeleteNode", "MaxDuplicateNode"}));

    // A changed definition: the template is built again under its name and the reference
    // duplicated again.
    q7plugin::testing::clearJournal();
    m.policy->mark_definition_modified(m.definition(L"D"));
    flush(m);
    order.clear();
    for (const auto& entry : journal())
        if (entry.function == "MaxBeginNode" || entry.function == "MaxDeleteNode" ||
            entry.function == "MaxDuplicateNode")
            order.push_back(entry.function + " " + entry.args.dump());
    // Exactly three calls are expected: the template rebuilt under its name, then the reference's
    // node deleted, then duplicated again.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].rfind("MaxBeginNode", 0), 0u);
    EXPECT_NE(order[0].find(name), std::string::npos);
    EXPECT_EQ(order[1].rfind("MaxDeleteNode", 0), 0u);
    EXPECT_EQ(order[2].rfind("MaxDuplicateNode", 0), 0u);
}

// References placed one by one into a grouped bucket: a template is founded once five compatible
// references are at hand. Rotated references sent with the whole model stay standalone (no
// diagonal representative), which gives the standalone references to start from.
TEST_F(BlockPolicyTest, FifthCompatibleReferenceFoundsATemplate)
{
    // With 3 standing references, the placed one makes four, which stays below the threshold. With
    // 4, it makes five and founds a template.
    for (int existing : {3, 4}) {
        SCOPED_TRACE(existing);
        Model& m = model();
        m.build.definition(L"D").mesh(L"cube").endDefinition();
        std::map<std::wstring, Placement> placements;
        for (int i = 0; i <= existing; ++i) {
            const std::wstring name = L"r" + std::to_wstring(i);
            // The transforms all differ: r_i is turned 10(i+1) degrees and moved 2i along x. Each
            // is a rotation, so each has shape 110.
            const ON_Xform xform = rotation(10.0 * (i + 1), ON_3dVector(2.0 * i, 0, 0));
            m.build.instance(name, L"D", xform);
            placements[name] = {xform, {ON_Xform::IdentityTransformation}};
        }
        start(m);
        // Sent as a whole model, these references all stay standalone and give the bucket its
        // starting set.
        for (int i = 0; i < existing; ++i)
            m.policy->add_instance(m.reference(L"r" + std::to_wstring(i)));
        flush(m);
        // D is the only definition, so the first bucket is its bucket. The reference stays valid
        // across the later flush.
        const BlockDefBucket& bucket = *m.policy->definitions.begin()->second;
        ASSERT_EQ(bucket.standalone.size(), size_t(existing));
        q7plugin::testing::clearJournal();

        // update_instance places one reference into the grouped bucket, unlike the whole-model
        // add_instance.
        m.policy->update_instance(m.reference(L"r" + std::to_wstring(existing)));
        const Json scene = flush(m);
        auto calls = callCounts();
        if (existing == 4) {
            ASSERT_EQ(bucket.templates.size(), 1u);
            const BlockRefBucket& t = *bucket.templates.begin()->second;
            EXPECT_EQ(t.nodes.size(), 5u);
            EXPECT_TRUE(t.xform == placements[L"r4"].reference) << "the placed reference represents it";
            EXPECT_TRUE(bucket.standalone.empty());
            // Only the template is built; the five references are each deleted by name and then
            // duplicated.
            EXPECT_EQ(calls["MaxBeginNode"], 1u) << "the template only";
            EXPECT_EQ(calls["MaxDuplicateNode"], 5u);
            EXPECT_EQ(calls["MaxDeleteNode"], 5u) << "each name before its duplicate";
        } else {
            EXPECT_TRUE(bucket.templates.empty());
            EXPECT_EQ(bucket.standalone.size(), 4u);
            EXPECT_EQ(calls["MaxDuplicateNode"], 0u);
            // Below five, only the new reference's standalone node is sent, and the others are
            // left as they are.
            EXPECT_EQ(calls["MaxBeginNode"], 1u) << "only the placed reference is sent";
        }
        expectDrawnAsPlaced(m, scene, placements);
    }
}

// A rotated and non-uniformly scaled reference (orthogonal only) joins a template represented by
// the translated-only reference together with the similarity references.
TEST_F(BlockPolicyTest, OrthogonalReferenceJoinsATranslatedRepresentative)
{
    Model& m = model();
    m.build.definition(L"D").mesh(L"cube").endDefinition();
    // The reference is rotated and then stretched by 3 along y, which gives shape 100: orthogonal
    // only.
    const ON_Xform stretched = rotation(30, ON_3dVector(0, 9, 0)) * ON_Xform::DiagonalTransformation(1, 3, 1);
    const std::map<std::wstring, Placement> placements = {
        {L"moved", {translation(5, 0, 0), {ON_Xform::IdentityTransformation}}},
        {L"turned 1", {rotation(10, ON_3dVector(0, 3, 0)), {ON_Xform::IdentityTransformation}}},
        {L"turned 2", {rotation(20, ON_3dVector(0, 5, 0)), {ON_Xform::IdentityTransformation}}},
        {L"turned 3", {rotation(40, ON_3dVector(0, 7, 0)), {ON_Xform::IdentityTransformation}}},
        {L"stretched", {stretched, {ON_Xform::IdentityTransformation}}},
    };
    for (const auto& [name, placement] : placements)
        m.build.instance(name, L"D", placement.reference);
    start(m);
    // Three rotations sent whole stay standalone.
    for (const wchar_t* name : {L"turned 1", L"turned 2", L"turned 3"})
        m.policy->add_instance(m.reference(name));
    flush(m);
    // Placing the translated reference makes four standalone references, still one short of a
    // template.
    m.policy->update_instance(m.reference(L"moved"));
    flush(m);
    EXPECT_EQ(m.policy->definitions.begin()->second->standalone.size(), 4u);
    // The stretched reference is the fifth compatible one. The template it founds is represented
    // by the translated reference rather than by itself.
    m.policy->update_instance(m.reference(L"stretched"));
    const Json scene = flush(m);

    const BlockDefBucket& bucket = *m.policy->definitions.begin()->second;
    ASSERT_EQ(bucket.templates.size(), 1u);
    const BlockRefBucket& t = *bucket.templates.begin()->second;
    EXPECT_EQ(t.nodes.size(), 5u);
    EXPECT_TRUE(t.xform == translation(5, 0, 0)) << "represented by the translated reference";
    EXPECT_TRUE(bucket.standalone.empty());
    expectDrawnAsPlaced(m, scene, placements);
}

// A member with a material of its own keeps it; a member with its material from the parent takes
// the template's material, or in a standalone node the reference's.
TEST_F(BlockPolicyTest, FromParentMembersTakeThePlacingMaterial)
{
    Model& m = model();
    m.build.renderMaterial(L"Own").renderMaterial(L"Red").renderMaterial(L"Blue");
    // The definition has two meshes: "own" keeps Own, and "inherits" takes the material of
    // whatever places it.
    m.build.definition(L"D").mesh(L"own").withMaterial(L"Own").mesh(L"inherits").materialFromParent().endDefinition();
    // A translation makes this reference a template member. The shear below forces a standalone
    // node.
    m.build.instance(L"duplicated", L"D", translation(1, 0, 0)).withMaterial(L"Red");
    m.build.instance(L"standalone", L"D", shear()).withMaterial(L"Blue");
    start(m);
    m.policy->add_instance(m.reference(L"duplicated"));
    m.policy->add_instance(m.reference(L"standalone"));
    const Json scene = flush(m);

    auto key = [&](const wchar_t* material) {
        // The renderer names materials by the sender's id, so mesh material fields are compared in
        // that form.
        return q7wire::utf8FromWide(std::wstring(m.sender->getRdkMtlId(&m.build.rdkMaterial(material))));
    };
    const auto nodes = nodesById(scene);
    // The template is keyed by the placing reference's material, Red.
    const std::string templateName = m.definitionId(L"D") + "/" + text(m.build.rdkMaterial(L"Red").InstanceId());
    ASSERT_TRUE(nodes.count(templateName));
    const Json& templateMeshes = meshesOf(nodes, nodes.at(templateName));
    ASSERT_EQ(templateMeshes.size(), 2u);
    EXPECT_EQ(templateMeshes[0]["material"], key(L"Own"));
    EXPECT_EQ(templateMeshes[1]["material"], key(L"Red"));
    const Json& standaloneMeshes = meshesOf(nodes, nodes.at(m.idOf(L"standalone")));
    ASSERT_EQ(standaloneMeshes.size(), 2u);
    EXPECT_EQ(standaloneMeshes[0]["material"], key(L"Own"));
    EXPECT_EQ(standaloneMeshes[1]["material"], key(L"Blue"));
    // Each of the two meshes sits untransformed inside the block.
    const std::vector<ON_Xform> members = {ON_Xform::IdentityTransformation, ON_Xform::IdentityTransformation};
    expectDrawnAsPlaced(m, scene, {{L"duplicated", {translation(1, 0, 0), members}}, {L"standalone", {shear(), members}}});
}

// A reference of D, which holds a reference of E: E's meshes under both transforms.
TEST_F(BlockPolicyTest, NestedDefinitionsCarryBothTransforms)
{
    Model& m = model();
    // E's cube is scaled by 2 and then lifted by 4, so each drawn point is reference * inner *
    // vertex.
    const ON_Xform inner = translation(0, 0, 4) * ON_Xform::DiagonalTransformation(2, 2, 2);
    m.build.definition(L"E").mesh(L"cube").endDefinition();
    m.build.definition(L"D").instance(L"e in d", L"E", inner).endDefinition();
    // The shear keeps this reference standalone, so E's meshes must be flattened through both
    // transforms into its node.
    m.build.instance(L"standalone", L"D", shear() * translation(3, 0, 0));
    m.build.instance(L"duplicated", L"D", rotation(90, ON_3dVector(1, 1, 1)));
    start(m);
    m.policy->add_instance(m.reference(L"standalone"));
    m.policy->add_instance(m.reference(L"duplicated"));
    const Json scene = flush(m);
    expectDrawnAsPlaced(m, scene,
                        {{L"standalone", {shear() * translation(3, 0, 0), {inner}}},
                         {L"duplicated", {rotation(90, ON_3dVector(1, 1, 1)), {inner}}}});
    // Only D has references of its own, so only D gets a bucket.
    EXPECT_EQ(m.policy->definitions.size(), 1u) << "E has no references of its own";
}

// Removing references: the last one of a template leaves the template node; one never grouped
// does not come back with the next grouping.
TEST_F(BlockPolicyTest, RemovedReferencesStayRemoved)
{
    Model& m = model();
    m.build.definition(L"D").mesh(L"cube").endDefinition();
    m.build.instance(L"a", L"D", translation(1, 0, 0)).instance(L"b", L"D", translation(2, 0, 0));
    m.build.instance(L"early", L"D", translation(3, 0, 0));
    start(m);
    m.policy->add_instance(m.reference(L"a"));
    m.policy->add_instance(m.reference(L"b"));
    m.policy->add_instance(m.reference(L"early"));
    // Removed before any flush, "early" must never reach the renderer.
    m.policy->remove_object(m.build.object(L"early").Id());
    Json scene = flush(m);
    const std::string templateName = m.definitionId(L"D");
    EXPECT_FALSE(nodesById(scene).count(m.idOf(L"early")));

    m.policy->remove_object(m.build.object(L"a").Id());
    m.policy->remove_object(m.build.object(L"b").Id());
    // A second removal of the same id and a nil id are both ignored.
    m.policy->remove_object(m.build.object(L"b").Id()); // no longer known: nothing happens
    m.policy->remove_object(ON_nil_uuid);
    scene = flush(m);
    const auto nodes = nodesById(scene);
    EXPECT_FALSE(nodes.count(m.idOf(L"a")));
    EXPECT_FALSE(nodes.count(m.idOf(L"b")));
    // The template stays even after its last reference is removed.
    EXPECT_TRUE(nodes.count(templateName)) << "the template node stays";
    EXPECT_TRUE(m.policy->instances.empty());

    // A changed definition regroups what the bucket still knows: nothing comes back.
    m.policy->mark_definition_modified(m.definition(L"D"));
    scene = flush(m);
    EXPECT_FALSE(nodesById(scene).count(m.idOf(L"early")));
    EXPECT_FALSE(nodesById(scene).count(m.idOf(L"a")));
}

// A template whose task found no definition is not built: its references keep their standalone
// nodes and stay waiting, and the flush after the definition is back duplicates them.
TEST_F(BlockPolicyTest, ReferencesWaitForTheirTemplateToBeBuilt)
{
    Model& m = model();
    m.build.definition(L"D").mesh(L"cube").endDefinition();
    std::map<std::wstring, Placement> placements;
    for (int i = 0; i < 5; ++i) {
        const std::wstring name = L"r" + std::to_wstring(i);
        const ON_Xform xform = rotation(10.0 * (i + 1), ON_3dVector(2.0 * i, 0, 0));
        m.build.instance(name, L"D", xform);
        placements[name] = {xform, {ON_Xform::IdentityTransformation}};
    }
    start(m);
    // Four standalone references, then r4 founds the template; the templates size is checked
    // before any flush builds it.
    for (int i = 0; i < 4; ++i)
        m.policy->add_instance(m.reference(L"r" + std::to_wstring(i)));
    flush(m);
    m.policy->update_instance(m.reference(L"r4"));
    ASSERT_EQ(m.policy->definitions.begin()->second->templates.size(), 1u);

    // The definition goes (its references first, as the host wants it unused).
    rhinohost::DocumentEditor editor(m.doc);
    const int index = m.build.definitionIndex(L"D");
    std::vector<const CRhinoObject*> references;
    for (const auto& [name, placement] : placements)
        references.push_back(&m.build.object(name));
    // References go first because the definition can only be deleted while unused.
    for (const CRhinoObject* reference : references)
        editor.deleteObject(*reference);
    editor.deleteInstanceDefinition(index);
    // The journal is cleared so the counts below cover only the flush that finds no definition.
    q7plugin::testing::clearJournal();
    Json scene = flush(m);
    auto calls = callCounts();
    EXPECT_EQ(calls["MaxBeginNode"] + calls["MaxDeleteNode"] + calls["MaxDuplicateNode"], 0u)
        << "nothing built, deleted or duplicated";
    std::map<std::wstring, Placement> standalone = placements;
    // r4 was placed only into the template and never got a node of its own, so only the other four
    // are expected.
    standalone.erase(L"r4");
    expectDrawnAsPlaced(m, scene, standalone);

    // Undeleted in the reverse order: the definition first, so the references have a definition to
    // come back to.
    editor.undeleteInstanceDefinition(index);
    for (const CRhinoObject* reference : references)
        editor.undeleteObject(*reference);
    scene = flush(m);
    expectDrawnAsPlaced(m, scene, placements);
    // Once the template is built, all five are duplicates, including the four that were
    // standalone.
    for (const auto& [name, placement] : placements)
        EXPECT_TRUE(nodesById(scene).at(m.idOf(name)).contains("duplicateOf"));
}

// A block task that throws stays with its definition: logged with the definition's id and the
// reason, its node closed and still to be built, while the other definitions of the run are built.
TEST_F(BlockPolicyTest, FailingDefinitionTaskLetsTheOthersRun)
{
    Model& m = model();
    // Only the Bad definition's material carries a WCS-projected texture, so only its task reports
    // a texture mapping stat.
    TextureSetup wcs;
    wcs.file = L"wcs.png";
    wcs.projection = CRhRdkTexture::ProjectionModes::Wcs;
    m.build.renderMaterial(L"Projected").texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, wcs);
    m.build.definition(L"Bad").mesh(L"bad").withMaterial(L"Projected").endDefinition();
    m.build.definition(L"Good").mesh(L"good").endDefinition();
    m.build.instance(L"bad ref", L"Bad", ON_Xform::TranslationTransformation(5, 0, 0));
    m.build.instance(L"good ref", L"Good", ON_Xform::TranslationTransformation(-5, 0, 0));
    start(m);
    // Throwing from the stats callback makes the Bad task fail while Good's task runs normally.
    m.sender->statsCallback = [](Q7::Stats::TextureMapping) { throw std::runtime_error("mapping failed"); };
    m.policy->add_instance(m.reference(L"bad ref"));
    m.policy->add_instance(m.reference(L"good ref"));

    // The line names the task's own place in the code.
    q7test::LogCapture log("[%l] <%s#%!> %v");
    Json scene = flush(m);
    const auto failed = log.linesWith("block definition " + m.definitionId(L"Bad") + " was not built: mapping failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("[error] <BlockBatchPolicy.cpp#BlockBatchPolicy::build_tasks", 0), 0u) << failed[0];
    auto nodes = nodesById(scene);
    EXPECT_TRUE(nodes.count(m.idOf(L"good ref")));
    // A reference whose template was not built gets no node.
    EXPECT_FALSE(nodes.count(m.idOf(L"bad ref")));
    auto calls = callCounts();
    // The failing task still closes the node it opened.
    EXPECT_EQ(calls["MaxBeginNode"], calls["MaxEndNode"]) << "every node opened is closed";

    // Once the cause is gone the definition is built at the next flush.
    m.sender->statsCallback = [](Q7::Stats::TextureMapping) {};
    scene = flush(m);
    EXPECT_TRUE(nodesById(scene).count(m.idOf(L"bad ref")));
}

TEST_F(BlockPolicyTest, ReferenceWithoutDefinitionIsSkippedWithAWarning)
{
    Model& m = model();
    m.build.mesh(L"plain");
    start(m);
    q7test::LogCapture log;
    // Constructed outside the document, this reference has no block definition to find.
    const CRhinoInstanceObject loose(ON_UUID{0x12345678, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, translation(1, 0, 0));
    m.policy->add_instance(&loose);
    m.policy->update_instance(&loose);
    // Both add_instance and update_instance warn once each.
    EXPECT_EQ(log.linesWith("has no block definition; it is not sent").size(), 2u);
    EXPECT_TRUE(m.policy->instances.empty());
    EXPECT_TRUE(m.policy->definitions.empty());
    EXPECT_EQ(m.policy->build_tasks().num_tasks(), 0u);
}

// The glTF engine model read in and sent whole: every reference is one flag-true node, templates
// are flag-false nodes named by their definition, and the references draw every triangle.
TEST_F(BlockPolicyTest, EngineModel)
{
    // The glTF engine is imported, written to a scene file and read back into a fresh document,
    // and its render content is copied across.
    rhinoimport::ImportReport report = rhinoimport::importModel(
        std::filesystem::path(Q7_ASSIMP_MODELS) / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
    ASSERT_TRUE(report.document) << report.error;
    const std::filesystem::path file = dir / "engine.json";
    writeSceneFile(*report.document, file);
    CRhinoDoc doc;
    rhinohost::DocumentEditor editor(doc);
    SceneReader(file).build(editor);
    rhinoimport::readRenderContent(rhinoimport::writeRenderContent(*report.document), doc);

    RhinoRenderBuilder sender(&doc, session);
    sender.multiChannelCallback = [] {};
    // Same setup as start, but on a document built from the scene file instead of a
    // DocumentBuilder.
    BlockBatchPolicy policy(&sender, nullptr, &doc, session);
    std::set<std::string> references;
    CRhinoObjectIterator it(doc);
    for (CRhinoObject* object = it.First(); object; object = it.Next())
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object)) {
            policy.add_instance(reference);
            references.insert(text(reference->Id()));
        }
    ASSERT_EQ(references.size(), 100u);
    tf::Taskflow graph = policy.build_tasks();
    // Same steps as flush: one worker, wait for the block tasks, then duplicates, then the scene.
    tf::Executor(1).run(graph).get();
    policy.flush_references();
    const Json scene = sendAndDump();

    const auto nodes = nodesById(scene);
    size_t triangles = 0, standalone = 0;
    for (const Json& node : scene["nodes"]) {
        const std::string id = node["id"].get<std::string>();
        if (node["flag"] == true) {
            EXPECT_TRUE(references.count(id)) << id;
            for (const Json& mesh : meshesOf(nodes, node))
                triangles += mesh["triangleCount"].get<size_t>();
            standalone += !node.contains("duplicateOf");
        } else {
            // A template id starts with the 36-character text of its definition's UUID, and that
            // definition must have a bucket.
            EXPECT_TRUE(policy.definitions.count(ON_UuidFromString(id.substr(0, 36).c_str()))) << id;
        }
    }
    for (const std::string& id : references)
        EXPECT_TRUE(nodes.count(id)) << id;
    // The triangle count covers only flag-true nodes, through their own meshes or their source's,
    // so every triangle is drawn once per reference.
    EXPECT_EQ(triangles, 58210u);
    std::cout << "engine model: " << standalone << " of " << references.size() << " references standalone, "
              << nodes.size() - references.size() << " templates\n";
}

// A template founded under the name of an earlier one replaces it, also in the key that views
// the name, and its references are drawn from the new template.
TEST_F(BlockPolicyTest, TemplateFoundedUnderAnEarlierName)
{
    Model& m = model();
    m.build.definition(L"D").mesh(L"cube").endDefinition();
    std::map<std::wstring, Placement> later;
    // Five rotations at varied places, placed as in the fifth-reference test, found the first
    // template.
    for (int i = 0; i < 5; ++i)
        m.build.instance(L"turned " + std::to_wstring(i), L"D", rotation(10.0 * (i + 1), ON_3dVector(i, 0, 0)));
    for (int i = 0; i < 4; ++i) {
        // Each stretched reference is rotated and stretched by 2 along y, which gives shape 100.
        const ON_Xform stretched = rotation(15.0 * (i + 1), ON_3dVector(0, i, 0)) * ON_Xform::DiagonalTransformation(1, 2, 1);
        m.build.instance(L"stretched " + std::to_wstring(i), L"D", stretched);
        later[L"stretched " + std::to_wstring(i)] = {stretched, {ON_Xform::IdentityTransformation}};
    }
    // A non-uniform scale without rotation, shape 101; this one can represent a template.
    m.build.instance(L"scaled", L"D", ON_Xform::DiagonalTransformation(1, 2, 3));
    later[L"scaled"] = {ON_Xform::DiagonalTransformation(1, 2, 3), {ON_Xform::IdentityTransformation}};
    start(m);
    for (int i = 0; i < 4; ++i)
        m.policy->add_instance(m.reference(L"turned " + std::to_wstring(i)));
    flush(m);
    m.policy->update_instance(m.reference(L"turned 4"));
    flush(m);
    const BlockDefBucket& bucket = *m.policy->definitions.begin()->second;
    ASSERT_EQ(bucket.templates.size(), 1u);
    // All five members of the first template are removed, but its name stays in the bucket's
    // template key.
    for (int i = 0; i < 5; ++i)
        m.policy->remove_object(m.build.object(L"turned " + std::to_wstring(i)).Id());

    // Without a diagonal reference the stretched ones stay standalone; the scaled one founds a
    // template of the same name with them.
    for (int i = 0; i < 4; ++i)
        m.policy->update_instance(m.reference(L"stretched " + std::to_wstring(i)));
    // The scaled reference is the fifth compatible one, and the template it founds has the name
    // the first template had.
    m.policy->update_instance(m.reference(L"scaled"));
    ASSERT_EQ(bucket.templates.size(), 1u);
    const auto& [key, t] = *bucket.templates.begin();
    // The map key must view the new template's own name text, not that of the template it
    // replaced.
    EXPECT_EQ(key.data(), t->name.data());
    EXPECT_EQ(t->nodes.size(), 5u);
    // The scaled reference represents the template.
    EXPECT_TRUE(t->xform == ON_Xform::DiagonalTransformation(1, 2, 3));
    const Json scene = flush(m);
    expectDrawnAsPlaced(m, scene, later);
}

// References placed while their bucket was never grouped (a definition first used after the
// start): the reference moved later is drawn at its new place.
TEST_F(BlockPolicyTest, ReferenceOfANewDefinitionMovedTwice)
{
    Model& m = model();
    m.build.definition(L"D").mesh(L"cube").endDefinition();
    m.build.instance(L"r", L"D", translation(1, 0, 0));
    start(m);
    // Placed with update_instance and no earlier add, so the bucket has never been grouped.
    m.policy->update_instance(m.reference(L"r"));
    Json scene = flush(m);
    expectDrawnAsPlaced(m, scene, {{L"r", {translation(1, 0, 0), {ON_Xform::IdentityTransformation}}}});

    rhinohost::DocumentEditor editor(m.doc);
    ON_Xform place = translation(1, 0, 0);
    for (double step : {4.0, 6.0}) {
        SCOPED_TRACE(step);
        // transformObject hands back the object that now stands for "r", and that object is what
        // the policy is given.
        const CRhinoObject& moved = editor.transformObject(m.build.object(L"r"), translation(0, step, 0));
        // Moves accumulate: after 4 the reference sits at (1, 4, 0), after 6 at (1, 10, 0).
        place = translation(0, step, 0) * place;
        m.policy->update_instance(CRhinoInstanceObject::Cast(&moved));
        scene = flush(m);
        expectDrawnAsPlaced(m, scene, {{L"r", {place, {ON_Xform::IdentityTransformation}}}});
    }
}

} // namespace
