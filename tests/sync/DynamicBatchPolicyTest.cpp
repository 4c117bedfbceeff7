// The batch policy's buckets: how objects fill buckets of 100 by key, where a changed object goes,
// what becomes pending, and which block definitions a changed member sends again.
#include <gtest/gtest.h>

#include "SyncSessionTest.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "logging/q7LogFormatters.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdk.h"
#include "sync/DynamicBatchPolicy.h"
#include "sync/q7RhRenderBuilder.h"

namespace {

std::string uuidText(const ON_UUID& id)
{
    return fmt::format("{}", id);
}

// A document with `count` meshes "m0", "m1", ... on layer "L", and a policy over it.
struct Model {
    explicit Model(int count)
    {
        build.layer(L"L");
        for (int i = 0; i < count; ++i)
            build.mesh(L"m" + std::to_wstring(i)).on(L"L");
        build.done();
        layer = uuidText(doc.m_layer_table[build.layerIndex(L"L")].Id());
    }

    const CRhinoObject& object(int i) { return build.object(L"m" + std::to_wstring(i)); }
    // What a send does with a new or changed object.
    void add(int i) { policy.add_object(object(i).Id(), policy.bucket_name(object(i))); }
    void addAll(int count)
    {
        for (int i = 0; i < count; ++i)
            add(i);
    }
    // What a finished flush leaves.
    void built()
    {
        for (auto& [name, bucket] : policy.buckets())
            bucket->pending = 0;
    }
    std::string bucketOf(int i) const
    {
        auto bucket = policy.bucketOf(build.object(L"m" + std::to_wstring(i)).Id());
        return bucket ? bucket->name : "<none>";
    }

    struct Shape {
        std::string name;
        size_t objects;
        int64_t pending;
        bool operator==(const Shape& o) const
        {
            return name == o.name && objects == o.objects && pending == o.pending;
        }
    };
    // Every bucket with its object count and pending count, in name order.
    std::vector<Shape> shape() const
    {
        std::vector<Shape> out;
        for (auto& [name, bucket] : policy.buckets())
            out.push_back({name, bucket->objectIds.size(), bucket->pending});
        return out;
    }

    CRhinoDoc doc;
    mutable DocumentBuilder build{doc};
    DynamicBatchPolicy policy{nullptr, nullptr, &doc, nullptr};
    std::string layer;
};

template <typename C>
std::string caseName(const ::testing::TestParamInfo<C>& param)
{
    return param.param.name;
}

void PrintTo(const Model::Shape& s, std::ostream* out)
{
    *out << "{" << s.name << ", " << s.objects << " objects, pending " << s.pending << "}";
}

TEST(DynamicBatchPolicy, FullSendFillsBucketsOfAHundredInAddingOrder)
{
    Model m(250);
    m.addAll(250);

    const std::string L = m.layer;
    ASSERT_EQ(L.size(), 36u);
    EXPECT_EQ(m.shape(), (std::vector<Model::Shape>{{L, 100, 100}, {L + "-1", 100, 100}, {L + "-2", 50, 50}}));
    EXPECT_EQ(m.bucketOf(0), L);
    EXPECT_EQ(m.bucketOf(99), L);
    EXPECT_EQ(m.bucketOf(100), L + "-1");
    EXPECT_EQ(m.bucketOf(249), L + "-2");
    auto first = m.policy.get_bucket(L);
    EXPECT_EQ(first->nodeName, std::wstring(L.begin(), L.end()));
}

// After a full send of `objects` and a flush, object `edited` changes: where it goes and what
// becomes pending.
struct EditCase {
    const char* name;
    int objects;
    int edited;
    std::string expectedBucket; // suffix to the layer's GUID text
    std::vector<Model::Shape> expected; // names as suffixes
};

class DynamicBatchPolicyEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(DynamicBatchPolicyEdit, ChangedObjectMovesToItsKeysNewestBucket)
{
    const EditCase& c = GetParam();
    Model m(c.objects);
    m.addAll(c.objects);
    m.built();

    m.add(c.edited);

    EXPECT_EQ(m.bucketOf(c.edited), m.layer + c.expectedBucket);
    std::vector<Model::Shape> expected = c.expected;
    for (auto& s : expected)
        s.name = m.layer + s.name;
    EXPECT_EQ(m.shape(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicBatchPolicyEdit,
    ::testing::Values(
        // The last bucket has room: the object stays, its bucket is rebuilt (left and entered).
        EditCase{"InLastBucketWithRoom", 150, 120, "-1", {{"", 100, 0}, {"-1", 50, 2}}},
        // The last bucket is full: the object opens the next bucket; both are rebuilt.
        EditCase{"InFullLastBucket", 200, 150, "-2", {{"", 100, 0}, {"-1", 99, 1}, {"-2", 1, 1}}},
        // An older bucket: the object moves to the last one, which has room.
        EditCase{"InOlderBucket", 150, 10, "-1", {{"", 99, 1}, {"-1", 51, 1}}},
        // An older bucket while the last one is full: a new bucket.
        EditCase{"InOlderBucketLastFull", 200, 10, "-2", {{"", 99, 1}, {"-1", 100, 0}, {"-2", 1, 1}}},
        // The only bucket is full: even its own object opens the next one.
        EditCase{"InSingleFullBucket", 100, 0, "-1", {{"", 99, 1}, {"-1", 1, 1}}}),
    caseName<EditCase>);

TEST(DynamicBatchPolicy, EmptiedBucketsStayAndAreNotRefilled)
{
    Model m(150);
    m.addAll(150);
    m.built();
    for (int i = 0; i < 100; ++i)
        m.policy.remove_object(m.object(i).Id());
    // Removing again, or removing what was never added, changes nothing.
    m.policy.remove_object(m.object(0).Id());
    m.policy.remove_object(ON_UUID{1, 2, 3, {4}});

    const std::string L = m.layer;
    EXPECT_EQ(m.shape(), (std::vector<Model::Shape>{{L, 0, 100}, {L + "-1", 50, 0}}));
    EXPECT_EQ(m.bucketOf(0), "<none>");

    // A returning object goes to the newest bucket, not back into the empty one.
    m.add(0);
    EXPECT_EQ(m.bucketOf(0), L + "-1");
    EXPECT_EQ(m.shape(), (std::vector<Model::Shape>{{L, 0, 100}, {L + "-1", 51, 1}}));
}

TEST(DynamicBatchPolicy, RecordedBucketThatLostTheObjectIsLoggedAndForgotten)
{
    Model m(2);
    m.addAll(2);
    m.built();
    auto bucket = m.policy.get_bucket(m.layer);
    bucket->objectIds.erase(m.object(0).Id());

    q7test::LogCapture log;
    m.policy.remove_object(m.object(0).Id());

    EXPECT_EQ(log.linesWith("[error] Should not reached here.").size(), 1u);
    EXPECT_EQ(bucket->pending, 0);
    EXPECT_EQ(m.bucketOf(0), "<none>");
    EXPECT_EQ(m.bucketOf(1), m.layer);
}

// Which key names an object's bucket: its top group while that group is live, else its layer.
struct KeyCase {
    const char* name;
    bool hideTop;
    bool deleteTop;
    const wchar_t* expectedKey; // "Outer", "Inner" (group) or "L" (layer)
};

class DynamicBatchPolicyKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DynamicBatchPolicyKey, TopGroupWhileLiveElseLayer)
{
    const KeyCase& c = GetParam();
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    build.layer(L"L").group(L"Inner").group(L"Outer");
    if (c.hideTop)
        build.hiddenGroup();
    // The top group is the last one the object was added to.
    build.mesh(L"a").on(L"L").inGroup(L"Inner").inGroup(L"Outer").done();
    rhinohost::DocumentEditor editor(doc);
    if (c.deleteTop)
        editor.deleteGroup(build.groupIndex(L"Outer"));

    DynamicBatchPolicy policy(nullptr, nullptr, &doc, nullptr);
    const std::string name(policy.bucket_name(build.object(L"a")));

    const ON_UUID key = std::wstring(c.expectedKey) == L"L" ? doc.m_layer_table[build.layerIndex(L"L")].Id()
                                                              : doc.m_group_table[build.groupIndex(c.expectedKey)]->Id();
    EXPECT_EQ(name, uuidText(key));
}

INSTANTIATE_TEST_SUITE_P(Cases, DynamicBatchPolicyKey,
                         ::testing::Values(KeyCase{"LiveTopGroup", false, false, L"Outer"},
                                           KeyCase{"HiddenTopGroup", true, false, L"L"},
                                           KeyCase{"DeletedTopGroup", false, true, L"L"}),
                         caseName<KeyCase>);

TEST(DynamicBatchPolicy, KeysFillBucketsIndependently)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    build.layer(L"L").group(L"G");
    for (int i = 0; i < 101; ++i)
        build.mesh(L"g" + std::to_wstring(i)).on(L"L").inGroup(L"G");
    build.mesh(L"plain").on(L"L").done();

    DynamicBatchPolicy policy(nullptr, nullptr, &doc, nullptr);
    for (int i = 0; i < 101; ++i) {
        const CRhinoObject& o = build.object(L"g" + std::to_wstring(i));
        policy.add_object(o.Id(), policy.bucket_name(o));
    }
    const CRhinoObject& plain = build.object(L"plain");
    policy.add_object(plain.Id(), policy.bucket_name(plain));

    const std::string G = uuidText(doc.m_group_table[build.groupIndex(L"G")]->Id());
    const std::string L = uuidText(doc.m_layer_table[build.layerIndex(L"L")].Id());
    EXPECT_EQ(policy.bucketOf(plain.Id())->name, L);
    EXPECT_EQ(policy.get_bucket(G)->objectIds.size(), 100u);
    EXPECT_EQ(policy.get_bucket(G + "-1")->objectIds.size(), 1u);
    EXPECT_EQ(policy.buckets().size(), 3u);
}

// Definitions: A holds the member "m"; B holds a reference to A; C holds a reference to B. A and
// C are placed in the model, B only inside C. H is a hidden definition that also holds "h".
class DefinitionClosure : public ::testing::Test {
protected:
    void SetUp() override
    {
        build.definition(L"A").mesh(L"m").endDefinition();
        build.definition(L"B").instance(L"a in b", L"A").endDefinition();
        build.definition(L"C").instance(L"b in c", L"B").endDefinition();
        build.definition(L"H").mesh(L"h").endDefinition();
        build.definition(L"Unused").mesh(L"u").endDefinition();
        build.instance(L"a", L"A").instance(L"c", L"C").instance(L"hh", L"H").done();
        rhinohost::DocumentEditor editor(doc);
        const int h = build.definitionIndex(L"H");
        ON_InstanceDefinition hidden = *doc.m_instance_definition_table[h];
        hidden.SetHidden(true);
        editor.modifyInstanceDefinition(h, hidden);
    }
    ON_UUID id(const wchar_t* name) { return doc.m_instance_definition_table[build.definitionIndex(name)]->Id(); }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
};

TEST_F(DefinitionClosure, MemberSendsItsDefinitionAndPlacedContainers)
{
    const auto result = DynamicBatchPolicy::collectModifiedDefinitions(doc, {&build.object(L"m")});
    EXPECT_EQ(result, (DynamicBatchPolicy::DefinitionIds{id(L"A"), id(L"C")}));
}

TEST_F(DefinitionClosure, SeedsBeyondMembers)
{
    struct Case {
        std::set<const CRhinoObject*> members;
        DynamicBatchPolicy::DefinitionIds seeds;
        DynamicBatchPolicy::DefinitionIds expected;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        // A nested reference changed: its definition B (not placed) leads to C.
        {{&build.object(L"b in c")}, {}, {id(L"C")}},
        // A hidden definition is no seed.
        {{&build.object(L"h")}, {}, {}},
        // A definition without references is sent by nothing.
        {{&build.object(L"u")}, {}, {}},
        // Definitions added or changed seed the closure by id.
        {{}, {id(L"B")}, {id(L"C")}},
        {{}, {id(L"A"), ON_UUID{9, 9, 9, {9}}}, {id(L"A"), id(L"C")}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(DynamicBatchPolicy::collectModifiedDefinitions(doc, cases[i].members, cases[i].seeds), cases[i].expected)
            << "case " << i;
}

// The bucket tasks against a real renderer: each pending bucket becomes one node of its objects'
// meshes; a bucket whose objects are gone becomes an empty node; clean buckets send nothing.
class BucketTasks : public SyncSessionTest {
protected:
    // Runs the policy's tasks on one worker, as the flush does, then ships the batch.
    nlohmann::json flush(size_t expectedTasks)
    {
        tf::Taskflow graph = policy.build_tasks();
        EXPECT_EQ(graph.num_tasks(), expectedTasks);
        tf::Executor executor(1);
        executor.run(graph).wait();
        return sendAndDump();
    }
    // Triangle counts of the node's meshes, ascending (a bucket walks its objects in id order).
    static std::vector<int> triangles(const nlohmann::json& scene, const std::string& id)
    {
        std::vector<int> out;
        for (auto& node : scene["nodes"])
            if (node["id"] == id)
                for (auto& mesh : node["meshes"])
                    out.push_back(mesh["triangleCount"].get<int>());
        std::sort(out.begin(), out.end());
        return out;
    }
    static bool hasNode(const nlohmann::json& scene, const std::string& id)
    {
        for (auto& node : scene["nodes"])
            if (node["id"] == id)
                return true;
        return false;
    }
    void add(const wchar_t* name)
    {
        const CRhinoObject& o = build.object(name);
        policy.add_object(o.Id(), policy.bucket_name(o));
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    std::unique_ptr<RhinoRenderBuilder> builder;
    DynamicBatchPolicy policy{nullptr, nullptr, &doc, nullptr};
};

TEST_F(BucketTasks, PendingBucketsBecomeNodesAndEmptiedOnesStayEmpty)
{
    build.layer(L"L").mesh(L"a").on(L"L").mesh(L"b", triangle()).on(L"L").layer(L"M").mesh(L"c").on(L"M").done();
    builder = std::make_unique<RhinoRenderBuilder>(&doc, session);
    policy.builder = builder.get();
    policy.session = session;
    const std::string L = uuidText(doc.m_layer_table[build.layerIndex(L"L")].Id());
    const std::string M = uuidText(doc.m_layer_table[build.layerIndex(L"M")].Id());
    add(L"a");
    add(L"b");
    add(L"c");

    nlohmann::json scene = flush(2);
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(triangles(scene, L), (std::vector<int>{1, 12}));
    EXPECT_EQ(triangles(scene, M), (std::vector<int>{12}));
    for (auto& [name, bucket] : policy.buckets())
        EXPECT_EQ(bucket->pending, 0) << name;

    // Nothing pending: no task, and the renderer keeps both nodes.
    scene = flush(0);
    EXPECT_EQ(triangles(scene, L), (std::vector<int>{1, 12}));

    // "b" is deleted: only its bucket is built again. Then "c" goes too: its node stays, empty.
    rhinohost::DocumentEditor editor(doc);
    editor.deleteObject(build.object(L"b"));
    policy.remove_object(build.object(L"b").Id());
    scene = flush(1);
    EXPECT_EQ(triangles(scene, L), (std::vector<int>{12}));
    EXPECT_EQ(triangles(scene, M), (std::vector<int>{12}));

    editor.deleteObject(build.object(L"c"));
    policy.remove_object(build.object(L"c").Id());
    scene = flush(1);
    EXPECT_TRUE(hasNode(scene, M));
    EXPECT_TRUE(triangles(scene, M).empty());
}

// Custom render meshes reach the renderer in place of the object's own; a provider that makes
// nothing leaves the object's own mesh, and one that makes an empty set, nothing of a curve.
TEST_F(BucketTasks, CustomRenderMeshesReachTheRenderer)
{
    rhinohost::CustomRenderMeshSetup piped;
    piped.provider = true;
    rhinohost::CustomRenderMeshSetup failing = piped;
    failing.nullResult = true;
    const rhinohost::CustomRenderMeshSetup empty = piped;
    build.view(L"Perspective", ON::perspective_view, true).layer(L"L");
    build.curve(L"piped").on(L"L").curve(L"nothing").on(L"L").customMeshes(empty).mesh(L"failing").on(L"L").customMeshes(failing);
    build.done();
    piped.instances.push_back({build.object(L"piped").Id(), std::make_shared<const ON_Mesh>(triangle()), nullptr,
                               ON_Xform::IdentityTransformation});
    rhinohost::setCustomRenderMeshes(const_cast<CRhinoObject&>(build.object(L"piped")), piped);
    builder = std::make_unique<RhinoRenderBuilder>(&doc, session);
    policy.builder = builder.get();
    policy.session = session;
    add(L"piped");
    add(L"nothing");
    add(L"failing");

    const nlohmann::json scene = flush(1);
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(triangles(scene, uuidText(doc.m_layer_table[build.layerIndex(L"L")].Id())), (std::vector<int>{1, 12}));
}

// A task that throws closes its node, logs the node id and the reason, and keeps its bucket
// pending; the other buckets are built, and the batch still reaches the renderer.
TEST_F(BucketTasks, FailingTaskClosesItsNodeAndStaysPending)
{
    TextureSetup wcs;
    wcs.file = L"wcs.png";
    wcs.projection = CRhRdkTexture::ProjectionModes::Wcs;
    build.renderMaterial(L"Projected")
        .texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, wcs)
        .layer(L"L")
        .mesh(L"good")
        .on(L"L")
        .layer(L"M")
        .mesh(L"bad")
        .on(L"M")
        .withMaterial(L"Projected")
        .done();
    builder = std::make_unique<RhinoRenderBuilder>(&doc, session);
    builder->statsCallback = [](Q7::Stats::TextureMapping) { throw std::runtime_error("mapping failed"); };
    policy.builder = builder.get();
    policy.session = session;
    const std::string L = uuidText(doc.m_layer_table[build.layerIndex(L"L")].Id());
    const std::string M = uuidText(doc.m_layer_table[build.layerIndex(L"M")].Id());
    add(L"good");
    add(L"bad");

    // The line names the task's own place in the code.
    q7test::LogCapture log("[%l] <%s#%!> %v");
    nlohmann::json scene = flush(2);
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(log.linesWith("[error] <DynamicBatchPolicy.cpp#DynamicBatchPolicy::exportBucketTask> bucket node " + M +
                            " was not built: mapping failed")
                  .size(),
              1u)
        << ::testing::PrintToString(log.linesWith("was not built"));
    EXPECT_EQ(triangles(scene, L), (std::vector<int>{12}));
    EXPECT_EQ(policy.get_bucket(L)->pending, 0);
    EXPECT_EQ(policy.get_bucket(M)->pending, 1);
    int begun = 0, ended = 0;
    for (const auto& entry : journal()) {
        begun += entry.function == "MaxBeginNode";
        ended += entry.function == "MaxEndNode";
    }
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 2);

    // Once the cause is gone the bucket is built at the next flush.
    builder->statsCallback = [](Q7::Stats::TextureMapping) {};
    scene = flush(1);
    EXPECT_EQ(triangles(scene, M), (std::vector<int>{12}));
    EXPECT_EQ(policy.get_bucket(M)->pending, 0);
}

} // namespace
