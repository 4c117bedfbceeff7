// The batch exporter against a real renderer: the full send, idle-time sending with the
// renderer's answers, how edits move objects between bucket nodes, visibility, definitions, a
// failing task, and what may happen while a flush lets Rhino process messages.
#include <gtest/gtest.h>

#include "SyncSessionTest.h"

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>

#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "logging/q7LogFormatters.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "sync/SessionWriteLock.h"
#include "sync/q7RhEventWatcher.h"
#include "sync/q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"

namespace {

std::string text(const ON_UUID& id)
{
    return fmt::format("{}", id);
}

class ExporterBatch : public SyncSessionTest {
protected:
    void SetUp() override
    {
        SyncSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        edit.setPathName(document());
        rhinohost::setActiveDoc(&doc);
        watcher.Register();
        watcher.Enable(true);
    }
    void TearDown() override
    {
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
        build.done();
        batch = std::make_unique<Q7RhExporterBatch>(&watcher, session, &doc);
        batch->enable(true);
        batch->exportAll();
        q7plugin::testing::clearJournal();
    }
    // One idle turn of Rhino's top-level loop.
    static void idle() { rhinohost::notifyIdle(0); }

    // Mesh count of every node of the renderer's scene.
    std::map<std::string, size_t> nodes()
    {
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
    std::string layer(const std::wstring& name) { return text(doc.m_layer_table[build.layerIndex(name)].Id()); }
    void move(const std::wstring& name) { edit.transformObject(object(name), ON_Xform::TranslationTransformation(1, 0, 0)); }
    void setVisible(const std::wstring& name, bool visible)
    {
        ON_3dmObjectAttributes attributes = object(name).Attributes();
        attributes.SetVisible(visible);
        edit.modifyAttributes(object(name), attributes);
    }
    void setLayerModelVisible(const std::wstring& name, bool visible)
    {
        const int index = build.layerIndex(name);
        ON_Layer settings = doc.m_layer_table[index];
        settings.SetModelVisible(visible);
        edit.modifyLayer(index, settings);
    }
    // n meshes "m0", "m1", ... on layer "L".
    void meshes(int n)
    {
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
    meshes(250);
    q7test::LogCapture log;
    start();

    const std::string L = layer(L"L");
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 100}, {L + "-1", 100}, {L + "-2", 50}}));
    std::vector<std::string> traces;
    for (const auto& line : log.linesWith("Q7_PERF_TRACE "))
        traces.push_back(line.substr(line.find("Q7_PERF_TRACE ") + 14, line.find(" Time elapsed: ") - line.find("Q7_PERF_TRACE ") - 14));
    EXPECT_EQ(traces, (std::vector<std::string>{"EXPORT_MATERIAL_ALL", "FLUSH_EXECUTOR_RUN", "FLUSH_SEND",
                                                "FLUSH_BUCKETS", "FLUSH_WAIT_FOR_Q7", "FLUSH", "EXPORT_ALL"}));
}

TEST_F(ExporterBatch, EditsMoveObjectsToTheNewestBucketAndEmptiedBucketsStay)
{
    meshes(200);
    start();
    const std::string L = layer(L"L");

    // An object of the full last bucket opens the next one; both are built again.
    move(L"m150");
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 100}, {L + "-1", 99}, {L + "-2", 1}}));
    EXPECT_EQ(count("MaxBeginNode"), 2u);

    // An object of an older bucket moves to the last one.
    move(L"m10");
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 99}, {L + "-1", 99}, {L + "-2", 2}}));

    // The last bucket emptied stays as an empty node.
    q7plugin::testing::clearJournal();
    edit.deleteObject(object(L"m150"));
    edit.deleteObject(object(L"m10"));
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 99}, {L + "-1", 99}, {L + "-2", 0}}));
    EXPECT_EQ(count("MaxBeginNode"), 1u);
}

TEST_F(ExporterBatch, ShownObjectsOnlyAtTheFullSendAndAfterEachEdit)
{
    build.layer(L"L").mesh(L"shown").on(L"L").mesh(L"hidden").on(L"L").hidden()
        .mesh(L"noSpace").on(L"L").space(ON::no_space)
        .layer(L"Off").modelInvisible().mesh(L"onOff").on(L"Off");
    start();
    const std::string L = layer(L"L");
    const std::string Off = layer(L"Off");
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 1}}));

    setVisible(L"shown", false);
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 0}}));

    setVisible(L"shown", true);
    setLayerModelVisible(L"Off", true);
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 1}, {Off, 1}}));

    setLayerModelVisible(L"Off", false);
    idle();
    EXPECT_EQ(nodes(), (std::map<std::string, size_t>{{L, 1}, {Off, 0}}));
}

TEST_F(ExporterBatch, TopGroupHiddenOrDeletedKeysByLayer)
{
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->set(c.state);
        // The renderer reports busy only after a batch: one more batch makes the next answer 10.
        if (c.state["busyMs"] != 0) {
            ASSERT_EQ(Q7SendRaw(session), 0);
        }
        q7plugin::testing::clearJournal();
        move(L"m0");
        idle();
        const auto calls = functions();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "Q7ProcessedSyncConnect");
        EXPECT_EQ(count("MaxBeginNode"), 1u);
        EXPECT_EQ(count("Q7SendRaw"), 1u);
        EXPECT_FALSE(batch->hasChanges());
        EXPECT_EQ(nodes().at(L), 2u);
    }
}

TEST_F(ExporterBatch, PausedEditsGoOutAtTheFirstTurnAfterResuming)
{
    meshes(3);
    start();
    batch->enableIdleSync(false);
    EXPECT_FALSE(batch->isIdleSyncActive());
    move(L"m0");
    edit.deleteObject(object(L"m1"));
    idle();
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(batch->hasChanges());

    batch->enableIdleSync(true);
    idle();
    EXPECT_EQ(count("Q7SendRaw"), 1u);
    EXPECT_EQ(nodes().at(layer(L"L")), 2u);
}

TEST_F(ExporterBatch, DefinitionOnlyChangesStillFlush)
{
    build.definition(L"D").mesh(L"member").endDefinition().instance(L"ref", L"D");
    start();
    const int d = build.definitionIndex(L"D");
    ON_InstanceDefinition settings = *doc.m_instance_definition_table[d];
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

    edit.removeInstanceDefinitionMember(object(L"two"));
    idle();
    EXPECT_EQ(meshesOf(ref), 1u);
}

// Edits made while the flush lets Rhino process messages land in the emptied change set and go
// out at the next idle turn; nothing is lost and nothing is sent twice.
TEST_F(ExporterBatch, EditsDuringAFlushGoOutAtTheNextTurn)
{
    meshes(3);
    start();
    const std::string L = layer(L"L");

    // The worker cannot open its node while this thread holds the session: the flush keeps
    // pumping until the timer below has made its edit.
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        SessionWriteLock write(session);
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();

    bool edited = false;
    std::function<void()> editDuringFlush = [&] {
        if (!batch->isFlushRunning()) {
            Q7RhTimerUtil::setTimeout(1, editDuringFlush);
            return;
        }
        edit.deleteObject(object(L"m2"));
        edited = true;
        release = true;
    };
    Q7RhTimerUtil::setTimeout(1, editDuringFlush);
    move(L"m0");
    idle();
    holder.join();
    ASSERT_TRUE(edited);
    EXPECT_TRUE(batch->hasChanges()) << "the deletion waits for the next turn";
    EXPECT_EQ(nodes().at(L), 3u);

    idle();
    EXPECT_FALSE(batch->hasChanges());
    EXPECT_EQ(nodes().at(L), 2u);
}

} // namespace
