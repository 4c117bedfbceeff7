// The batch exporter against a real renderer: the full send, idle-time sending with the
// renderer's answers, how edits move objects between bucket nodes, visibility, definitions, a
// failing task, and what may happen while a flush lets Rhino process messages.
#include <gtest/gtest.h>

#include "SyncSessionTest.h"

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glib.h>

#include "BuildMeter.h"
#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "PumpingFlush.h"
#include "logging/q7LogFormatters.h"
#include "RenderContentJson.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "sync/Q7RhVisitorV2.h"
#include "sync/meshable.h"
#include "sync/q7RhEventWatcher.h"
#include "sync/q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

std::string text(const ON_UUID& id)
{
    // Formats the id with the fmt formatter for ON_UUID, so that the text can be compared with the
    // node ids found in the renderer's scene dump.
    return fmt::format("{}", id);
}

// Fixture: a document with an editor and a builder bound to it, and an event watcher that is live
// from SetUp on. The batch exporter exists only after start(), so the document can be built first
// without anything being recorded.
class ExporterBatch : public SyncSessionTest {
protected:
    void SetUp() override
    {
        SyncSessionTest::SetUp();
        // If the base SetUp failed fatally there is no usable session, so the watcher must not be
        // registered against it.
        if (HasFatalFailure())
            return;
        // Gives the document the session's document path and makes it the active document, so the
        // host calls made during edits find it.
        edit.setPathName(document());
        rhinohost::setActiveDoc(&doc);
        // The watcher is registered and enabled before any exporter exists, so every editor call
        // after start() reaches it.
        watcher.Register();
        watcher.Enable(true);
    }
    void TearDown() override
    {
        // The batch holds a pointer to the watcher, so it is disabled and destroyed before the
        // watcher is unregistered: SetUp's steps undone in reverse order.
        if (batch) {
            batch->enable(false);
            batch.reset();
        }
        watcher.Enable(false);
        watcher.UnRegister();
        rhinohost::setActiveDoc(nullptr);
        SyncSessionTest::TearDown();
    }

    // The controller's start sequence: the exporter, switched on, sends the whole model.
    void start()
    {
        // Closes the builder's open chain, so the last object it added is in the document before
        // the full send reads it.
        build.done();
        batch = std::make_unique<Q7RhExporterBatch>(&watcher, session, &doc);
        batch->enable(true);
        batch->exportAll();
        // Clears the journal after exportAll, so a test's journal and counts hold only the calls
        // made by its own edits and idle turns.
        q7plugin::testing::clearJournal();
    }
    // One idle turn of Rhino's top-level loop.
    static void idle() { rhinohost::notifyIdle(0); }

    // Mesh count of every node of the renderer's scene.
    std::map<std::string, size_t> nodes()
    {
        // Stays empty when the dump is not an object. Duplicate nodes, which carry "meshesOf"
        // instead of "meshes", count 0 here.
        std::map<std::string, size_t> out;
        const nlohmann::json scene = documentDump();
        if (!scene.is_object())
            return out;
        for (auto& node : scene["nodes"])
            out[node["id"].get<std::string>()] = node.contains("meshes") ? node["meshes"].size() : 0;
        return out;
    }
    std::vector<std::string> functions() const
    {
        std::vector<std::string> names;
        // Journal entries come in call order, so front() is the first renderer call of a turn.
        for (auto& entry : journal())
            names.push_back(entry.function);
        return names;
    }
    size_t count(const std::string& function) const
    {
        size_t n = 0;
        for (auto& entry : journal())
            n += entry.function == function;
        return n;
    }

    const CRhinoObject& object(const std::wstring& name) { return build.object(name); }
    // The layer's id is also the id of its first bucket node. Later buckets append "-1", "-2" and
    // so on.
    std::string layer(const std::wstring& name) { return text(doc.m_layer_table[build.layerIndex(name)].Id()); }
    // A one-unit move along x, made through the editor so that the watcher records it as an edit
    // of that object.
    void move(const std::wstring& name) { edit.transformObject(object(name), ON_Xform::TranslationTransformation(1, 0, 0)); }
    void setVisible(const std::wstring& name, bool visible)
    {
        // Attributes are copied, changed and handed to the editor as a whole, as a host modify
        // would do, rather than being changed in place.
        ON_3dmObjectAttributes attributes = object(name).Attributes();
        attributes.SetVisible(visible);
        edit.modifyAttributes(object(name), attributes);
    }
    void setLayerModelVisible(const std::wstring& name, bool visible)
    {
        const int index = build.layerIndex(name);
        // A copy of the layer's settings. Only the model visibility differs from the stored layer.
        ON_Layer settings = doc.m_layer_table[index];
        settings.SetModelVisible(visible);
        edit.modifyLayer(index, settings);
    }
    // n meshes "m0", "m1", ... on layer "L".
    void meshes(int n)
    {
        // One layer for all n meshes, so every mesh goes to that layer's buckets.
        build.layer(L"L");
        for (int i = 0; i < n; ++i)
            build.mesh(L"m" + std::to_wstring(i)).on(L"L");
    }

    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
    Q7RhEventWatcher watcher;
    std::unique_ptr<Q7RhExporterBatch> batch;
};

TEST_F(ExporterBatch, FullSendFillsNodesOfAHundredAndTracesInOrder)
{
    // 250 meshes on one layer. Buckets hold 100 each, so the expected nodes are L with 100, L-1
    // with 100 and L-2 with 50.
    meshes(250);
    q7test::LogCapture log;
    start();

    const std::string L = layer(L"L");
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 100}, {L + "-1", 100}, {L + "-2", 50}}));
    std::vector<std::string> traces;
    // Cuts the trace name out of each line: it starts 14 characters after "Q7_PERF_TRACE " and
    // ends before " Time elapsed: ". For example, "... Q7_PERF_TRACE FLUSH Time elapsed: ..."
    // yields "FLUSH".
    for (const auto& line : log.linesWith("Q7_PERF_TRACE "))
        traces.push_back(line.substr(line.find("Q7_PERF_TRACE ") + 14, line.find(" Time elapsed: ") - line.find("Q7_PERF_TRACE ") - 14));
    // The expected order lists every flush step before FLUSH and FLUSH before EXPORT_ALL. The
    // enclosing steps therefore appear last.
    EXPECT_EQ(traces, (std::vector<std::string>{"EXPORT_MATERIAL_ALL", "FLUSH_EXECUTOR_RUN", "FLUSH_SEND",
                                                "FLUSH_BUCKETS", "FLUSH_WAIT_FOR_Q7", "FLUSH", "EXPORT_ALL"}));
}

TEST_F(ExporterBatch, EditsMoveObjectsToTheNewestBucketAndEmptiedBucketsStay)
{
    // 200 meshes fill exactly two buckets, L and L-1, with 100 each.
    meshes(200);
    start();
    const std::string L = layer(L"L");

    // An object of the full last bucket opens the next one; both are built again.
    move(L"m150");
    // m150 lies in the full bucket L-1. Moving it leaves 99 there and opens L-2 with 1, so both
    // nodes are begun again: two MaxBeginNode calls.
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 100}, {L + "-1", 99}, {L + "-2", 1}}));
    EXPECT_EQ(count("MaxBeginNode"), 2u);

    // An object of an older bucket moves to the last one.
    move(L"m10");
    // m10 leaves bucket L for the newest bucket L-2, giving 99 in L, 99 in L-1 and 2 in L-2.
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 99}, {L + "-1", 99}, {L + "-2", 2}}));

    // The last bucket emptied stays as an empty node.
    q7plugin::testing::clearJournal();
    edit.deleteObject(object(L"m150"));
    edit.deleteObject(object(L"m10"));
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 99}, {L + "-1", 99}, {L + "-2", 0}}));
    // Only L-2 lost objects, so only that node is rebuilt. It is sent with no meshes rather than
    // dropped.
    EXPECT_EQ(count("MaxBeginNode"), 1u);
}

TEST_F(ExporterBatch, ShownObjectsOnlyAtTheFullSendAndAfterEachEdit)
{
    // Of the objects on "L", only "shown" is sent: "hidden" fails the visibility check and
    // "noSpace" has no space. "onOff" lies on a layer that is hidden in the model.
    build.layer(L"L").mesh(L"shown").on(L"L").mesh(L"hidden").on(L"L").hidden()
        .mesh(L"noSpace").on(L"L").space(ON::no_space)
        .layer(L"Off").modelInvisible().mesh(L"onOff").on(L"Off");
    start();
    const std::string L = layer(L"L");
    const std::string Off = layer(L"Off");
    // The builds for Rhino 7 and 6 do not test the layer's model visibility: the object on "Off"
    // is shown throughout.
    const bool layerTested = buildversion::kMajor >= 8;
    using Nodes = std::map<std::string, size_t>;
    // With layer visibility tested, "Off" gets no node at all at the full send, because nothing on
    // it is shown.
    EXPECT_EQ(nodes(), (layerTested ? Nodes{{L, 1}} : Nodes{{L, 1}, {Off, 1}}));

    setVisible(L"shown", false);
    idle();
    EXPECT_EQ(nodes(), (layerTested ? Nodes{{L, 0}} : Nodes{{L, 0}, {Off, 1}}));

    setVisible(L"shown", true);
    setLayerModelVisible(L"Off", true);
    idle();
    // Showing the layer again creates its node with the one mesh, in every build.
    EXPECT_EQ(nodes(), (Nodes{{L, 1}, {Off, 1}}));

    setLayerModelVisible(L"Off", false);
    idle();
    EXPECT_EQ(nodes(), (Nodes{{L, 1}, {Off, layerTested ? 0u : 1u}}));
}

TEST_F(ExporterBatch, TopGroupHiddenOrDeletedKeysByLayer)
{
    // Both members of top group G are sent in one node keyed by the group's id.
    build.layer(L"L").group(L"G").mesh(L"a").on(L"L").inGroup(L"G").mesh(L"b").on(L"L").inGroup(L"G");
    start();
    const std::string L = layer(L"L");
    const int g = build.groupIndex(L"G");
    const std::string G = text(doc.m_group_table[g]->Id());
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{G, 2}}));

    // The group is hidden: an edited member goes to its layer's bucket.
    ON_Group hidden = *doc.m_group_table[g];
    hidden.SetHidden(true);
    edit.modifyGroup(g, hidden);
    move(L"a");
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{G, 1}, {L, 1}}));

    // After the group is deleted, the moved "b" also goes to L. G's node stays, with no meshes.
    edit.deleteGroup(g);
    move(L"b");
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{G, 0}, {L, 2}}));
}

// What an idle turn does with the renderer's answer: 0 and 4 send, 10 sends after the wait.
TEST_F(ExporterBatch, IdleTurnSendsWhenTheRendererTakesABatch)
{
    meshes(2);
    start();
    const std::string L = layer(L"L");

    // Nothing recorded: no call at all.
    idle();
    EXPECT_TRUE(journal().empty());

    const struct {
        const char* what;
        nlohmann::json state;
    } cases[] = {
        {"ready (0)", {{"rendering", false}, {"busyMs", 0}}},
        {"rendering (4)", {{"rendering", true}, {"busyMs", 0}}},
        {"busy (10)", {{"rendering", false}, {"busyMs", 300}}},
    };
    // Each case sets the renderer's reported state and then checks that one move and one idle turn
    // still send exactly one node build and one batch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->set(c.state);
        // The renderer reports busy only after a batch: one more batch makes the next answer 10.
        if (c.state["busyMs"] != 0) {
            // A raw send of an empty batch. A 0 result is required, and that batch is what makes
            // the renderer report busy on its next answer.
            ASSERT_EQ(Q7SendRaw(session), 0);
        }
        // Cleared after the raw send, so the Q7SendRaw count below is the idle turn's alone.
        q7plugin::testing::clearJournal();
        move(L"m0");
        idle();
        const auto calls = functions();
        ASSERT_FALSE(calls.empty());
        // Each turn first asks the renderer for its state. Only then are nodes built and sent.
        EXPECT_EQ(calls.front(), "Q7ProcessedSyncConnect");
        EXPECT_EQ(count("MaxBeginNode"), 1u);
        EXPECT_EQ(count("Q7SendRaw"), 1u);
        EXPECT_FALSE(batch->hasChanges());
        // Node L still holds both meshes after m0 is rebuilt.
        EXPECT_EQ(nodes().at(L), 2u);
    }
}

TEST_F(ExporterBatch, PausedEditsGoOutAtTheFirstTurnAfterResuming)
{
    meshes(3);
    start();
    // With idle sync paused, edits pile up in the change set and an idle turn makes no renderer
    // calls.
    batch->enableIdleSync(false);
    EXPECT_FALSE(batch->isIdleSyncActive());
    move(L"m0");
    edit.deleteObject(object(L"m1"));
    idle();
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(batch->hasChanges());

    batch->enableIdleSync(true);
    idle();
    // One batch carries both paused edits: m1 is deleted and m0 is rebuilt, so L goes from 3
    // meshes to 2.
    EXPECT_EQ(count("Q7SendRaw"), 1u);
    EXPECT_EQ(nodes().at(layer(L"L")), 2u);
}

TEST_F(ExporterBatch, DefinitionOnlyChangesStillFlush)
{
    build.definition(L"D").mesh(L"member").endDefinition().instance(L"ref", L"D");
    start();
    const int d = build.definitionIndex(L"D");
    ON_InstanceDefinition settings = *doc.m_instance_definition_table[d];
    // Renaming a definition touches no object. The change set has pending changes with an empty
    // object list, and the idle turn must still send.
    settings.SetName(L"Renamed");
    edit.modifyInstanceDefinition(d, settings);
    ASSERT_TRUE(batch->hasChanges());
    ASSERT_TRUE(batch->changeSet()->objects().empty());

    idle();
    const auto calls = functions();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Q7ProcessedSyncConnect");
    EXPECT_EQ(count("Q7SendRaw"), 1u);
    EXPECT_FALSE(batch->hasChanges());
}

// A member removed from a definition reaches the renderer through the definition's own entry.
TEST_F(ExporterBatch, RemovedMemberRebuildsItsDefinition)
{
    // Member "two" is a triangle and "one" uses the builder's default mesh. The reference shows
    // both, so it has 2 meshes.
    build.definition(L"D").mesh(L"one").mesh(L"two", triangle()).endDefinition().instance(L"ref", L"D");
    start();
    const std::string ref = text(object(L"ref").Id());
    // A duplicate names the node whose meshes it shares.
    auto meshesOf = [&](std::string id) {
        const nlohmann::json scene = documentDump();
        for (int hops = 0; hops < 3; ++hops)
            for (auto& node : scene["nodes"]) {
                if (node["id"] != id)
                    continue;
                if (node.contains("meshes"))
                    return node["meshes"].size();
                if (node.contains("meshesOf")) {
                    id = node["meshesOf"].get<std::string>();
                    break;
                }
            }
        return size_t(0);
    };
    ASSERT_EQ(meshesOf(ref), 2u);

    // The member is removed through the editor. The reference's count falls to 1 only if the
    // definition's own entry is rebuilt and sent.
    edit.removeInstanceDefinitionMember(object(L"two"));
    idle();
    EXPECT_EQ(meshesOf(ref), 1u);
}

// A change of the model's units alone sends the whole model again at the next idle turn: every
// bucket, template, standalone reference and duplicate, under the same ids, at the new factor.
TEST_F(ExporterBatch, AUnitChangeBuildsEveryNodeAgainAtTheNewFactor)
{
    // Millimetre model: one bucket mesh, definition D, and three references that are pure
    // translations and so can be sent as duplicates.
    build.units(ON_UnitSystem(ON::LengthUnitSystem::Millimeters)).layer(L"L").mesh(L"plain").on(L"L");
    build.definition(L"D").mesh(L"member").endDefinition();
    for (int i = 0; i < 3; ++i)
        build.instance(L"moved " + std::to_wstring(i), L"D", ON_Xform::TranslationTransformation(5 + i, 2, 1));
    // A shear stays standalone.
    ON_Xform sheared = ON_Xform::TranslationTransformation(-3, 4, 0);
    // Setting entry [0][1] makes x' = x + 0.5·y, a shear, so this reference cannot share a plain
    // translated copy.
    sheared.m_xform[0][1] = 0.5;
    build.instance(L"sheared", L"D", sheared);
    start();
    // Every translation and position of every node, by node id.
    const auto lengths = [&] {
        std::map<std::string, std::vector<float>> out;
        const nlohmann::json scene = documentDump();
        for (const auto& node : scene["nodes"]) {
            auto& values = out[node["id"].get<std::string>()];
            // Entries 12, 13 and 14 of the node's 16-value matrix are its translation, the same
            // entries rendererShows adds as the offset.
            for (int k : {12, 13, 14})
                values.push_back(node["matrix"][k].get<float>());
            for (const auto& mesh : node.value("meshes", nlohmann::json::array()))
                for (const auto& value : mesh["positions"])
                    values.push_back(value.get<float>());
        }
        return out;
    };
    const auto before = lengths();
    ASSERT_GE(before.size(), 4u) << "the bucket, a template, its duplicates and a standalone reference";

    // From millimetres to metres the stored numbers stay the same but now mean 1000 times the
    // length. A translation of 5 that was sent as 0.5 cm must come back as 500 cm.
    edit.setModelUnits(ON_UnitSystem(ON::LengthUnitSystem::Meters));
    EXPECT_TRUE(batch->hasChanges());
    idle();
    EXPECT_FALSE(batch->hasChanges());
    const auto after = lengths();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [id, values] : before) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(after.contains(id));
        ASSERT_EQ(after.at(id).size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(after.at(id)[i], values[i] * 1000, 1e-3 * std::fabs(values[i] * 1000) + 1e-4) << i;
    }
    q7plugin::testing::clearJournal();
    idle();
    // A second idle turn sends nothing, so the unit change is consumed by exactly one send.
    EXPECT_TRUE(journal().empty()) << "sent once";
}

// Edits made while the flush lets Rhino process messages land in the emptied change set and go
// out at the next idle turn; nothing is lost and nothing is sent twice.
TEST_F(ExporterBatch, EditsDuringAFlushGoOutAtTheNextTurn)
{
    // Only builds whose flush processes messages can run edits during a flush.
    if (!buildmeter::kPumpsMessages)
        GTEST_SKIP() << "the flush of this build processes no messages";
    meshes(3);
    start();
    const std::string L = layer(L"L");

    bool edited = false;
    // The second callback starts a flush by moving m0 and running an idle turn. The first runs
    // while that flush processes messages, deletes m2, and then calls release to let the flush go
    // on.
    actDuringPumpingFlush(
        session, *batch,
        [&](const std::function<void()>& release) {
            edit.deleteObject(object(L"m2"));
            edited = true;
            release();
        },
        [&] {
            move(L"m0");
            idle();
        });
    ASSERT_TRUE(edited);
    EXPECT_TRUE(batch->hasChanges()) << "the deletion waits for the next turn";
    // The flush that was under way still sends only m0's move, so L keeps 3 meshes.
    EXPECT_EQ(nodes().at(L), 3u);

    idle();
    // The next turn sends the deletion and empties the change set, leaving 2 meshes.
    EXPECT_FALSE(batch->hasChanges());
    EXPECT_EQ(nodes().at(L), 2u);
}

// What a scene shows, per material name: the number of triangles, the sum of their centroids'
// coordinates and of their areas, in centimetres.
struct Shown {
    // Sums are used instead of per-triangle lists, so the comparison does not depend on triangle
    // order or on how meshes are split across nodes.
    size_t triangles = 0;
    double centroids = 0;
    double area = 0;
};
using ShownByMaterial = std::map<std::string, Shown>;

void addTriangle(Shown& s, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c)
{
    // Example: (0,0,0), (1,0,0), (0,1,0) has centroid (1/3, 1/3, 0), which adds 2/3 to centroids,
    // and half the cross product's length adds 0.5 to area.
    ++s.triangles;
    const ON_3dPoint m = (a + b + c) / 3.0;
    s.centroids += m.x + m.y + m.z;
    s.area += 0.5 * ON_CrossProduct(b - a, c - a).Length();
}

// The renderer's side: every node sent with flag true (bucket nodes, standalone references and
// duplicates; templates are not shown), its meshes placed by the node's matrix.
ShownByMaterial rendererShows(const nlohmann::json& scene)
{
    // Maps each material key to its "name" property. Meshes whose key has no name are counted
    // under the raw key.
    std::map<std::string, std::string> names;
    for (const auto& material : scene["materials"])
        for (const auto& property : material["properties"])
            if (property["name"] == "name")
                names[material["key"].get<std::string>()] = property["value"].get<std::string>();
    // Nodes that carry their own meshes, by id. Duplicates resolve through this map with one hop
    // only.
    std::map<std::string, const nlohmann::json*> meshesOf;
    for (const auto& node : scene["nodes"])
        if (node.contains("meshes"))
            meshesOf[node["id"].get<std::string>()] = &node["meshes"];
    ShownByMaterial shown;
    for (const auto& node : scene["nodes"]) {
        // Nodes whose flag is false, which are templates, are not shown and are skipped.
        if (!node["flag"].get<bool>())
            continue;
        // operator[] on an unknown "meshesOf" id inserts and returns nullptr, which the check
        // below skips.
        const nlohmann::json* meshes = node.contains("meshes") ? &node["meshes"]
                                       : node.contains("meshesOf") ? meshesOf[node["meshesOf"].get<std::string>()]
                                                                   : nullptr;
        if (!meshes)
            continue;
        const auto& m = node["matrix"];
        // Applies the node's column-major 4×4 matrix: m[0], m[4] and m[8] give x, and m[12..14] is
        // the offset.
        auto place = [&](const nlohmann::json& p, size_t i) {
            const double x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
            return ON_3dPoint(m[0].get<double>() * x + m[4].get<double>() * y + m[8].get<double>() * z + m[12].get<double>(),
                              m[1].get<double>() * x + m[5].get<double>() * y + m[9].get<double>() * z + m[13].get<double>(),
                              m[2].get<double>() * x + m[6].get<double>() * y + m[10].get<double>() * z + m[14].get<double>());
        };
        for (const auto& mesh : *meshes) {
            const std::string key = mesh["material"].get<std::string>();
            Shown& s = shown[names.count(key) ? names[key] : key];
            const auto& p = mesh["positions"];
            const auto& idx = mesh["indices"];
            // Stops at the last full group of three indices, so trailing indices never form a
            // triangle.
            for (size_t t = 0; t + 2 < idx.size(); t += 3)
                addTriangle(s, place(p, idx[t]), place(p, idx[t + 1]), place(p, idx[t + 2]));
        }
    }
    return shown;
}

// The document's side: every shown, meshable top-level object walked afresh, its render meshes
// split into triangles (quads along their shorter diagonal) in centimetres.
ShownByMaterial documentShows(CRhinoDoc& doc, double cmPerUnit)
{
    ShownByMaterial shown;
    Q7RhVisitorV2 walker(1, &doc);
    walker.meshCallback = [&](const CRhinoObject&, ON_MeshWrapper wrapper, MaterialIdentifier material,
                              const ON_Xform& xform) {
        // Meshes without a material go under "_0000". The renderer side must report that same key
        // for those meshes to compare.
        Shown& s = shown[material.material ? ON_String(material.material->InstanceName()).Array() : "_0000"];
        const ON_Mesh& mesh = *wrapper.get();
        // Each vertex is placed by the walker's transform and then scaled by cmPerUnit, matching
        // the renderer's placed positions.
        auto at = [&](int i) {
            ON_3dPoint p(mesh.m_V[i]);
            p.Transform(xform);
            return p * cmPerUnit;
        };
        for (int f = 0; f < mesh.m_F.Count(); ++f) {
            const ON_MeshFace& face = mesh.m_F[f];
            if (face.IsTriangle()) {
                addTriangle(s, at(face.vi[0]), at(face.vi[1]), at(face.vi[2]));
            } else if (at(face.vi[0]).DistanceTo(at(face.vi[2])) <= at(face.vi[1]).DistanceTo(at(face.vi[3]))) {
                addTriangle(s, at(face.vi[0]), at(face.vi[1]), at(face.vi[2]));
                addTriangle(s, at(face.vi[0]), at(face.vi[2]), at(face.vi[3]));
            } else {
                addTriangle(s, at(face.vi[0]), at(face.vi[1]), at(face.vi[3]));
                addTriangle(s, at(face.vi[1]), at(face.vi[2]), at(face.vi[3]));
            }
        }
    };
    // Normal and locked objects, active and reference, are walked. Deleted objects are not
    // returned.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
        // The builds for Rhino 7 and 6 show objects of layers hidden in the model.
        const bool shownInModel = object->IsVisible() && object->Attributes().m_space != ON::no_space &&
                                  (buildversion::kMajor < 8 || object->ObjectLayer().ModelIsVisible());
        // The same shown-in-model test the exporter applies, followed by the meshable check.
        if (!shownInModel || !isMeshable(*object))
            continue;
        // References go through visitInstance, so nested definitions such as the chair inside the
        // table are walked with composed transforms.
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object))
            walker.visitInstance(reference);
        else
            walker.visitObject(object);
    }
    return shown;
}

// A few hundred edits of every kind, some while idle sending is paused, some made while a flush
// lets Rhino process messages; afterwards the renderer shows exactly what the document shows.
TEST_F(ExporterBatch, SeededRandomEditsEndWithTheRendererShowingTheDocument)
{
    const unsigned seed = 20261213;
    // The fixed seed makes each run identical, and the trace puts the seed in every failure
    // message.
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // Uniform in [0, n-1]. n must be at least 1.
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };

    const std::vector<std::wstring> layers{L"A", L"B", L"C"};
    const std::vector<std::wstring> materials{L"Red", L"Green", L"Blue"};
    build.units(ON_UnitSystem(ON::LengthUnitSystem::Millimeters));
    for (size_t i = 0; i < 3; ++i)
        build.renderMaterial(materials[i], RenderMaterialKind::basic, ON_Color(40 * int(i), 90, 120));
    for (size_t i = 0; i < 3; ++i)
        build.layer(layers[i]).layerMaterial(materials[i]);
    build.group(L"G1").group(L"G2");
    std::vector<std::wstring> plain;
    for (int i = 0; i < 40; ++i) {
        plain.push_back(L"p" + std::to_wstring(i));
        // i % 3 == 0 gives a triangle and any other i a unit cube, on layer i % 3. Every seventh
        // object joins a group: 0, 14 and 28 join G2, and 7, 21 and 35 join G1.
        build.mesh(plain.back(), i % 3 ? unitCube() : triangle()).on(layers[size_t(i) % 3]);
        if (i % 7 == 0)
            build.inGroup(i % 2 ? L"G1" : L"G2");
    }
    build.definition(L"Chair").mesh(L"seat").on(L"A").mesh(L"back", triangle()).on(L"B").endDefinition();
    // Table holds its own mesh plus a nested Chair reference, so definitions nest two levels deep.
    build.definition(L"Table").mesh(L"top").on(L"C").instance(L"chair at table", L"Chair",
                                                            ON_Xform::TranslationTransformation(2, 0, 0))
        .endDefinition();
    std::vector<std::wstring> references;
    for (int i = 0; i < 8; ++i) {
        references.push_back(L"r" + std::to_wstring(i));
        ON_Xform x = ON_Xform::TranslationTransformation(3.0 * i, 1, 0);
        // x = T·R applies the rotation about z first, then the translation. This happens for r1,
        // r4 and r7. r0–r5 reference Chair and r6–r7 reference Table.
        if (i % 3 == 1)
            x = x * ON_Xform::RotationTransformation(0.3 * i, ON_3dVector(0, 0, 1), ON_3dPoint::Origin);
        build.instance(references.back(), i < 6 ? L"Chair" : L"Table", x).on(layers[size_t(i) % 3]);
    }
    start();

    // One counter for both new-object and new-reference names, keeping every added name unique.
    int made = 0;
    auto edit1 = [&] {
      // An edit the host refuses (a deleted object moved, say) changes nothing.
      try {
        // Kinds 0–10 each cover a single kind of edit. 11 falls to default and adds a new object.
        const size_t kind = pick(12);
        switch (kind) {
        case 0: // move a plain object
            move(plain[pick(plain.size())]);
            break;
        case 1: { // delete or undelete
            const CRhinoObject& o = object(plain[pick(plain.size())]);
            if (o.IsDeleted())
                edit.undeleteObject(o);
            else
                edit.deleteObject(o);
            break;
        }
        case 2: { // hide or show
            const std::wstring& name = plain[pick(plain.size())];
            if (!object(name).IsDeleted())
                setVisible(name, !object(name).Attributes().IsVisible());
            break;
        }
        case 3: { // the visibility byte
            const CRhinoObject& o = object(plain[pick(plain.size())]);
            if (o.IsDeleted())
                break;
            ON_3dmObjectAttributes a = o.Attributes();
            // Flips between no_space and model_space, so the object alternates between hidden and
            // shown through its space.
            a.m_space = a.m_space == ON::no_space ? ON::model_space : ON::no_space;
            edit.modifyAttributes(o, a);
            break;
        }
        case 4: { // another layer
            const CRhinoObject& o = object(plain[pick(plain.size())]);
            if (o.IsDeleted())
                break;
            ON_3dmObjectAttributes a = o.Attributes();
            a.m_layer_index = build.layerIndex(layers[pick(3)]);
            edit.modifyAttributes(o, a);
            break;
        }
        case 5: // a layer shown or not in the model
            if (chance(0.5)) {
                const std::wstring& name = layers[pick(3)];
                setLayerModelVisible(name, !doc.m_layer_table[build.layerIndex(name)].ModelIsVisible());
            }
            break;
        case 6: { // a layer's material
            const int index = build.layerIndex(layers[pick(3)]);
            ON_Layer settings = doc.m_layer_table[index];
            settings.SetRenderMaterialIndex(build.materialIndex(materials[pick(3)]));
            edit.modifyLayer(index, settings);
            break;
        }
        case 7: { // a render material edited as the material editor does
            const CRhRdkMaterial& material = build.rdkMaterial(materials[pick(3)]);
            nlohmann::json entry = rhinoimport::renderContentJson(material);
            // Each diffuse channel is drawn from 0–255, and the edited copy is rebuilt from JSON
            // before being handed to the editor.
            entry["diffuse"] = {int(pick(256)), int(pick(256)), int(pick(256))};
            edit.modifyRenderMaterial(
                std::dynamic_pointer_cast<CRhRdkMaterial>(rhinoimport::renderContentFromJson(entry)));
            break;
        }
        case 8: { // a member added to or removed from the chair
            const int chair = build.definitionIndex(L"Chair");
            ON_SimpleArray<const CRhinoObject*> members;
            doc.m_instance_definition_table[chair]->GetObjects(members);
            // A member is removed only while the chair keeps at least one, so the definition never
            // becomes empty.
            if (members.Count() > 1 && chance(0.5)) {
                edit.removeInstanceDefinitionMember(*members[int(pick(size_t(members.Count())))]);
            } else {
                ON_3dmObjectAttributes a;
                a.m_layer_index = build.layerIndex(layers[pick(3)]);
                ON_Mesh mesh = unitCube();
                // The added cube is raised by 0–3 units so that it need not coincide with earlier
                // members.
                mesh.Transform(ON_Xform::TranslationTransformation(0, 0, double(pick(4))));
                edit.addInstanceDefinitionMember(chair, std::make_unique<CRhinoMeshObject>(mesh), a);
            }
            break;
        }
        case 9: { // a reference added, moved or deleted
            const std::wstring& name = references[pick(references.size())];
            if (chance(0.3)) {
                references.push_back(L"new r" + std::to_wstring(made++));
                build.instance(references.back(), chance(0.5) ? L"Chair" : L"Table",
                               ON_Xform::TranslationTransformation(double(pick(20)), -4, 0))
                    .on(layers[pick(3)])
                    .done();
            } else if (object(name).IsDeleted()) {
                edit.undeleteObject(object(name));
            } else if (chance(0.3)) {
                edit.deleteObject(object(name));
            } else {
                edit.transformObject(object(name), ON_Xform::TranslationTransformation(0, 0.5, 0));
            }
            break;
        }
        case 10: { // a top group hidden or shown
            const int g = build.groupIndex(chance(0.5) ? L"G1" : L"G2");
            ON_Group settings = *doc.m_group_table[g];
            settings.SetHidden(!settings.IsHidden());
            edit.modifyGroup(g, settings);
            break;
        }
        default: // a new object
            plain.push_back(L"new p" + std::to_wstring(made++));
            build.mesh(plain.back()).on(layers[pick(3)]).done();
            break;
        }
      } catch (const rhinohost::EditError&) {
      }
    };

    int duringFlush = 0;
    for (int round = 0; round < 80; ++round) {
        if (chance(0.15))
            batch->enableIdleSync(!batch->isIdleSyncActive());
        const size_t edits = 1 + pick(6);
        for (size_t k = 0; k < edits; ++k)
            edit1();
        // A shown object to move, so that the next flush surely builds a node.
        const CRhinoObject* shown = nullptr;
        // The search starts at an offset that grows with the round, so different objects get moved
        // from round to round.
        for (size_t k = 0; k < plain.size() && !shown; ++k) {
            const CRhinoObject& o = object(plain[(k + size_t(round)) % plain.size()]);
            if (!o.IsDeleted() && o.IsVisible() && o.Attributes().m_space != ON::no_space &&
                o.ObjectLayer().ModelIsVisible())
                shown = &o;
        }
        // Edits during a flush need a flush that processes messages.
        if (chance(0.3) && batch->isIdleSyncActive() && shown && buildmeter::kPumpsMessages) {
            // The shown object is moved first so that the flush has a node to build and therefore
            // actually runs.
            edit.transformObject(*shown, ON_Xform::TranslationTransformation(0, 0, 1));
            actDuringPumpingFlush(
                session, *batch,
                [&](const std::function<void()>& release) {
                    for (int k = 0; k < 3; ++k)
                        edit1();
                    ++duringFlush;
                    release();
                },
                [&] { idle(); });
        } else {
            idle();
        }
    }
    // Sending resumes, and up to three turns drain what is left, including edits made during the
    // last flush.
    batch->enableIdleSync(true);
    for (int i = 0; i < 3 && batch->hasChanges(); ++i)
        idle();
    ASSERT_FALSE(batch->hasChanges());
    // Edits during a flush must have happened exactly when the build processes messages.
    EXPECT_EQ(duringFlush > 0, buildmeter::kPumpsMessages);

    // 0.1 cm per unit, because the model stays in millimetres throughout the random edits.
    const ShownByMaterial expected = documentShows(doc, 0.1);
    const ShownByMaterial actual = rendererShows(documentDump());
    ASSERT_FALSE(expected.empty());
    for (const auto& [material, e] : expected) {
        SCOPED_TRACE(material);
        // Every material the document shows must be present on the renderer side with the same
        // triangle count, centroid sum and area.
        ASSERT_TRUE(actual.count(material));
        const Shown& a = actual.at(material);
        EXPECT_EQ(a.triangles, e.triangles);
        EXPECT_NEAR(a.centroids, e.centroids, 1e-3 * (1 + std::fabs(e.centroids)));
        EXPECT_NEAR(a.area, e.area, 1e-3 * (1 + e.area));
    }
    for (const auto& [material, a] : actual) {
        if (!expected.count(material)) {
            // Extra renderer entries are allowed only if they hold no triangles.
            EXPECT_EQ(a.triangles, 0u) << material;
        }
    }
}

} // namespace
