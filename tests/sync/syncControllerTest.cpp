// The sync controller's session in this process, against a renderer of the test's own: start
// sends the model, stop closes the session, and a stop entered while a flush lets Rhino process
// messages (the stop command, the document closing) lets the flush end before the session goes.
#include <gtest/gtest.h>

#include <glib.h>

#include "LinkedRendererTest.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "BuildMeter.h"
#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "ProcessRunner.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "RhRdkTexture.h"
#include "PumpingFlush.h"
#include "common/q7PlugInAccess.h"
#include "geometry/q7LengthUnit.h"
#include "logging/q7LogFormatters.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "sync/SessionWriteLock.h"
#include "sync/SyncState.h"
#include "sync/cmdImplement.h"
#include "sync/q7RhExporterBatch.h"
#include "timers/Q7RhTimerUtil.h"
#include "winSim.h"

namespace {

class SyncControllerSession : public LinkedRendererTest {
protected:
    void SetUp() override
    {
        // The marker file and the wait dialog's animation live in the plug-in folder.
        const auto folder = dir / "plugin";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(binaryFolder() / "waiting.gif", folder / "waiting.gif");
        rhinohost::setPlugInFile(plugInInstance(), folder / "Q7Conv.rhp");
        winsim::setModalAnswerer([this](const winsim::ModalQuestion& q) {
            std::lock_guard lock(questionsMutex);
            questions.push_back(q.text);
            return winsim::defaultAnswer(q.flags);
        });
        startRenderer();
        edit.setPathName(document());
        rhinohost::setActiveDoc(&doc);
        q7plugin::testing::setJournalEnabled(true);
    }
    void TearDown() override
    {
        syncControllerInstance().stop();
        rhinohost::setActiveDoc(nullptr);
        winsim::setModalAnswerer({});
        rhinohost::setPlugInFile(plugInInstance(), binaryFolder() / "Q7Conv.rhp");
    }

    // The names of the journal's calls on the session, in order.
    static std::vector<std::string> calls(uint64_t session)
    {
        std::vector<std::string> names;
        for (const auto& entry : q7plugin::testing::journal())
            if (entry.session == session)
                names.push_back(entry.function);
        return names;
    }

    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
    std::mutex questionsMutex;
    std::vector<std::wstring> questions;
};

TEST_F(SyncControllerSession, StartSendsTheModelAndStopClosesTheSession)
{
    build.layer(L"L").mesh(L"a").on(L"L").done();
    SyncController& controller = syncControllerInstance();
    ASSERT_TRUE(controller.start(&doc));
    const SessionHandle session = controller.sessionHandle();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(syncStateInstance().connected);
    const Q7RhExporterBatch* batch = controller.batchExporter();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->isEnabled());
    EXPECT_TRUE(batch->isIdleSyncActive());
    const auto scene = documentDump();
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(scene["nodes"].size(), 1u);

    const uint64_t number = q7plugin::testing::sessionNumber(session);
    ASSERT_TRUE(controller.stop());
    EXPECT_EQ(controller.sessionHandle(), nullptr);
    EXPECT_FALSE(syncStateInstance().connected);
    EXPECT_EQ(controller.batchExporter(), batch) << "the exporter stays until the next start";
    EXPECT_FALSE(batch->isEnabled());
    EXPECT_EQ(calls(number).back(), "DestroySession");
}

// The stop that comes while the flush pumps messages: from the stop command's timer or from the
// document closing. The worker's tasks end first, the flush leaves out the references, the send
// and the wait, and the session goes only when the flush has returned.
TEST_F(SyncControllerSession, StopWhileAFlushPumpsLetsTheFlushEndFirst)
{
    if (!buildmeter::kPumpsMessages)
        GTEST_SKIP() << "the flush of this build processes no messages";
    const struct {
        const char* what;
        std::function<void()> stop;
        // What the caller itself reads of the session before it stops.
        std::vector<std::string> reads;
    } callers[] = {
        {"stop command", [] { syncControllerInstance().stop(); }, {}},
        // The close statistics read the node counts first.
        {"document closed", [] { rhinohost::closeDocument(*RhinoApp().ActiveDoc()); }, {"GetNodeStatics"}},
    };
    for (const auto& caller : callers) {
        SCOPED_TRACE(caller.what);
        CRhinoDoc document;
        rhinohost::DocumentEditor editor(document);
        editor.setPathName(this->document());
        rhinohost::setActiveDoc(&document);
        DocumentBuilder builder(document);
        builder.layer(L"L").mesh(L"a").on(L"L").mesh(L"b").on(L"L").done();

        SyncController& controller = syncControllerInstance();
        ASSERT_TRUE(controller.start(&document));
        const SessionHandle session = controller.sessionHandle();
        const uint64_t number = q7plugin::testing::sessionNumber(session);
        const Q7RhExporterBatch* batch = controller.batchExporter();

        bool stopped = false;
        const auto stopDuringFlush = [&](const std::function<void()>& release) {
            // The stop waits for the worker, which needs the session.
            release();
            caller.stop();
            stopped = true;
            // Switched off, the exporter has waited for the worker; the session is still there.
            EXPECT_FALSE(batch->isFlushRunning());
            std::vector<std::string> sent = calls(number);
            std::erase_if(sent, [&](const std::string& call) {
                return std::find(caller.reads.begin(), caller.reads.end(), call) != caller.reads.end();
            });
            EXPECT_EQ(sent.back(), "MaxEndNode");
        };
        actDuringPumpingFlush(session, *batch, stopDuringFlush, [&] {
            q7plugin::testing::clearJournal();
            editor.transformObject(builder.object(L"a"), ON_Xform::TranslationTransformation(0, 0, 1));
            rhinohost::notifyIdle(0);
        });

        ASSERT_TRUE(stopped);
        EXPECT_FALSE(syncStateInstance().connected);
        EXPECT_EQ(controller.sessionHandle(), nullptr);
        // The caller's reads go while the worker may already build the node.
        std::vector<std::string> sent, read;
        for (auto& call : calls(number))
            (std::find(caller.reads.begin(), caller.reads.end(), call) != caller.reads.end() ? read : sent)
                .push_back(call);
        EXPECT_EQ(read, caller.reads);
        EXPECT_EQ(sent, (std::vector<std::string>{"Q7ProcessedSyncConnect", "MaxBeginNode", "MaxAddIndexTriangles",
                                                  "MaxAddIndexTriangles", "MaxEndNode", "DestroySession"}));
        rhinohost::setActiveDoc(&doc);
    }
}

// A grid of n by n quads.
ON_Mesh grid(int n)
{
    ON_Mesh mesh;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            mesh.m_V.Append(ON_3fPoint(static_cast<float>(x), static_cast<float>(y), 0));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            ON_MeshFace face;
            face.vi[0] = y * (n + 1) + x;
            face.vi[1] = face.vi[0] + 1;
            face.vi[2] = face.vi[1] + n + 1;
            face.vi[3] = face.vi[0] + n + 1;
            mesh.m_F.Append(face);
        }
    return mesh;
}

// The user-interface thread's sends while the worker builds nodes: the camera after each view
// change and the lights on request, fired by timers as the flush lets Rhino process messages.
// Each waits for the worker's open node to end: no call of another thread lies between a
// MaxBeginNode and its MaxEndNode.
TEST_F(SyncControllerSession, CameraAndLightsNeverLandInsideAnOpenNode)
{
    if (!buildmeter::kPumpsMessages)
        GTEST_SKIP() << "the flush of this build processes no messages";
    build.layer(L"L").light(L"lamp", ON::light_style::world_point_light).on(L"L");
    const ON_Mesh heavy = grid(40);
    for (int i = 0; i < 300; ++i)
        build.mesh(L"m" + std::to_wstring(i), heavy).on(L"L");
    build.view(L"Perspective", ON::perspective_view, true).done();
    SyncController& controller = syncControllerInstance();
    ASSERT_TRUE(controller.start(&doc));
    const uint64_t number = q7plugin::testing::sessionNumber(controller.sessionHandle());
    const Q7RhExporterBatch* batch = controller.batchExporter();
    CRhinoView& view = build.viewNamed(L"Perspective");

    // The first send goes as the worker is let go, the next ones at each later turn the flush
    // pumps, for as long as it runs.
    int sendsDuringFlush = 0;
    bool timerDue = false;
    std::function<void()> sendWhileFlushing = [&] {
        timerDue = false;
        if (!batch->isFlushRunning())
            return;
        ++sendsDuringFlush;
        ON_Viewport viewport = view.ActiveViewport().VP();
        viewport.SetCameraLocation(viewport.CameraLocation() + ON_3dVector(0, 0, 1));
        edit.setViewport(view, viewport);
        controller.sendLights();
        timerDue = true;
        Q7RhTimerUtil::setTimeout(1, sendWhileFlushing);
    };
    actDuringPumpingFlush(
        controller.sessionHandle(), *batch,
        [&](const std::function<void()>& release) {
            release();
            sendWhileFlushing();
        },
        [&] {
            q7plugin::testing::clearJournal();
            for (int i = 0; i < 300; ++i)
                edit.transformObject(build.object(L"m" + std::to_wstring(i)),
                                     ON_Xform::TranslationTransformation(0, 0, 1));
            rhinohost::notifyIdle(0);
        });
    // A timer still due sees the flush ended, before what it refers to goes.
    while (timerDue)
        g_main_context_iteration(nullptr, TRUE);
    EXPECT_GT(sendsDuringFlush, 0);

    size_t nodes = 0;
    const q7plugin::testing::JournalEntry* open = nullptr;
    const auto entries = q7plugin::testing::journal();
    for (const auto& entry : entries) {
        if (entry.session != number)
            continue;
        if (entry.function == "MaxBeginNode") {
            EXPECT_EQ(open, nullptr) << "nested node";
            open = &entry;
        } else if (open && entry.thread != open->thread) {
            ADD_FAILURE() << entry.function << " inside node " << open->args["nodeId"];
        }
        if (entry.function == "MaxEndNode") {
            open = nullptr;
            ++nodes;
        }
    }
    // Each moved object goes to its key's newest bucket: three emptied buckets and three new ones.
    EXPECT_EQ(nodes, 6u);
}

// Every length the plug-in sends uses one factor: the lights of the controller, the camera and
// mesh positions of the exporter.
TEST_F(SyncControllerSession, OneLengthFactorForLightsCameraAndMeshes)
{
    using U = ON::LengthUnitSystem;
    ON_UnitSystem custom(U::CustomUnits);
    custom.SetCustomUnitSystem(2.5);
    const struct {
        const char* what;
        ON_UnitSystem units;
        float factor;
    } cases[] = {
        {"millimetres", ON_UnitSystem(U::Millimeters), 0.1f},
        {"centimetres", ON_UnitSystem(U::Centimeters), 1.0f},
        {"metres", ON_UnitSystem(U::Meters), 100.0f},
        {"inches", ON_UnitSystem(U::Inches), 2.54f},
        {"custom 2.5 m", custom, 250.0f},
        {"unset", ON_UnitSystem(U::Unset), 100.0f},
    };
    build.layer(L"L").light(L"lamp", ON::light_style::world_point_light).done();
    SyncController& controller = syncControllerInstance();
    ASSERT_TRUE(controller.start(&doc));
    const CRhinoObject& lamp = build.object(L"lamp");
    edit.transformObject(lamp, ON_Xform::TranslationTransformation(1, 2, 3));
    const uint64_t number = q7plugin::testing::sessionNumber(controller.sessionHandle());
    // The light's translation in centimetres per model unit (X and Y exchanged).
    auto sentTranslation = [&] {
        std::vector<float> t;
        for (const auto& entry : q7plugin::testing::journal())
            if (entry.session == number && entry.function == "Q7SetEntityFloatArrayProperty")
                t = {entry.args["values"][12].get<float>(), entry.args["values"][13].get<float>(),
                     entry.args["values"][14].get<float>()};
        return t;
    };
    edit.setModelUnits(ON_UnitSystem(U::Meters));
    q7plugin::testing::clearJournal();
    ASSERT_TRUE(controller.sendLights());
    const std::vector<float> metres = sentTranslation();
    ASSERT_EQ(metres.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit.setModelUnits(c.units);
        EXPECT_FLOAT_EQ(controller.batchExporter()->unitScale(), c.factor);
        q7plugin::testing::clearJournal();
        ASSERT_TRUE(controller.sendLights());
        const std::vector<float> t = sentTranslation();
        ASSERT_EQ(t.size(), 3u);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(t[k], metres[k] / 100.0f * c.factor) << k;
    }
}

// After a change of the model's units the whole model goes again at the next idle turn, and then
// what the session sent at the old factor follows: the lights, the named views and the camera.
// Without a light or view send of its own, the session sends none.
TEST_F(SyncControllerSession, LightsNamedViewsAndTheCameraFollowAUnitChange)
{
    build.units(ON_UnitSystem(ON::LengthUnitSystem::Millimeters)).layer(L"L").mesh(L"a").on(L"L");
    build.light(L"lamp", ON::light_style::world_point_light).view(L"Top", ON::perspective_view, true);
    build.namedView(L"Front", ON::perspective_view).done();
    SyncController& controller = syncControllerInstance();
    for (const bool sentBefore : {true, false}) {
        SCOPED_TRACE(sentBefore ? "lights and named views sent" : "nothing sent");
        edit.setModelUnits(ON_UnitSystem(ON::LengthUnitSystem::Millimeters));
        ASSERT_TRUE(controller.start(&doc));
        if (sentBefore) {
            ASSERT_TRUE(controller.sendLights());
            ASSERT_TRUE(controller.sendScenes());
        }
        const uint64_t number = q7plugin::testing::sessionNumber(controller.sessionHandle());
        q7plugin::testing::clearJournal();
        edit.setModelUnits(ON_UnitSystem(ON::LengthUnitSystem::Meters));
        rhinohost::notifyIdle(0);
        const auto sent = calls(number);
        const auto sends = [&](const char* function) { return std::count(sent.begin(), sent.end(), function); };
        EXPECT_EQ(sends("MaxBeginNode"), 1) << "the one bucket again";
        EXPECT_EQ(sends("Q7SendLights"), sentBefore ? 1 : 0);
        EXPECT_EQ(sends("SendScenes"), sentBefore ? 1 : 0);
        EXPECT_EQ(sends("Q7SendCamera"), 1);
        ASSERT_TRUE(controller.stop());
    }
}

// A texture that cannot be read off the thread that made it: the sync's worker meets it while it
// builds a node and its task fails, as one that runs out of memory would.
class TextureUnreadableOnWorkers : public CRhRdkTexture {
public:
    ProjectionModes ProjectionMode() const override
    {
        if (std::this_thread::get_id() != owner)
            throw std::runtime_error("the texture cannot be read here");
        return CRhRdkTexture::ProjectionMode();
    }

private:
    std::thread::id owner = std::this_thread::get_id();
};

// A render material whose conversion fails while failing is set.
class MaterialFailingToConvert : public CRhRdkPlainMaterial {
public:
    void ToOnMaterial(ON_Material& material, int generation, int size, const CRhinoObject* object) const override
    {
        if (failing)
            throw std::runtime_error("the material cannot be converted");
        CRhRdkPlainMaterial::ToOnMaterial(material, generation, size, object);
    }
    static inline std::atomic<bool> failing{false};
};

// The render material named so in the document becomes that content, under the same instance id.
void replaceRenderMaterial(CRhinoDoc& doc, DocumentBuilder& build, const std::wstring& name,
                           std::shared_ptr<CRhRdkMaterial> content)
{
    content->SetInstanceId(build.rdkMaterial(name).InstanceId());
    content->SetInstanceName(name.c_str());
    rhinohost::RenderContentAccess::attachMaterial(doc, std::move(content));
}

std::shared_ptr<CRhRdkMaterial> materialWithUnreadableTexture()
{
    auto material = std::make_shared<CRhRdkBasicMaterial>();
    auto texture = std::make_shared<TextureUnreadableOnWorkers>();
    texture->SetInstanceId(ON_CreateUuid());
    material->SetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse, texture);
    return material;
}

// A task that fails leaves the renderer with part of the model: the operation that sent it fails,
// tells the user why and stops the session, and the next start links again.
TEST_F(SyncControllerSession, AFailedTaskFailsTheOperationThatSentIt)
{
    build.renderMaterial(L"Unreadable").layer(L"L").mesh(L"a").on(L"L").withMaterial(L"Unreadable");
    build.layer(L"M").mesh(L"b").on(L"M").done();
    const std::string L = fmt::format("{}", doc.m_layer_table[build.layerIndex(L"L")].Id());
    const std::wstring expected = L"Sync failed: bucket node " + std::wstring(L.begin(), L.end()) +
                                  L" was not built: the texture cannot be read here";
    SyncController& controller = syncControllerInstance();
    const auto failed = [&](const char* operation) {
        EXPECT_FALSE(syncStateInstance().connected) << operation;
        EXPECT_EQ(controller.sessionHandle(), nullptr) << operation;
        std::lock_guard lock(questionsMutex);
        EXPECT_EQ(questions, std::vector<std::wstring>{expected}) << operation;
        questions.clear();
    };

    {
        q7test::LogCapture log;
        replaceRenderMaterial(doc, build, L"Unreadable", materialWithUnreadableTexture());
        EXPECT_FALSE(controller.start(&doc));
        failed("start");
        EXPECT_EQ(log.linesWith("[error] bucket node " + L + " was not built: the texture cannot be read here").size(), 1u);
        EXPECT_EQ(log.linesWith("[error] the session could not be started: bucket node " + L).size(), 1u);
    }
    // What the other task built reached the renderer all the same; the failed one's node is empty.
    size_t meshes = 0;
    const nlohmann::json scene = documentDump();
    for (const auto& node : scene["nodes"])
        meshes += node.contains("meshes") ? node["meshes"].size() : 0;
    EXPECT_EQ(meshes, 1u);

    replaceRenderMaterial(doc, build, L"Unreadable", std::make_shared<CRhRdkBasicMaterial>());
    ASSERT_TRUE(controller.start(&doc)) << "the next start links again";
    replaceRenderMaterial(doc, build, L"Unreadable", materialWithUnreadableTexture());
    edit.transformObject(build.object(L"a"), ON_Xform::TranslationTransformation(0, 0, 1));
    EXPECT_FALSE(controller.sendModel());
    failed("send model");
}

// An idle send that fails stops the session from a timer, with a log line, and then tells the
// user why: a task that failed, or an exception of the send itself (a material conversion).
TEST_F(SyncControllerSession, AFailedIdleSendStopsTheSessionAndSaysWhy)
{
    build.renderMaterial(L"Unreadable").renderMaterial(L"Fragile", RenderMaterialKind::plain);
    build.layer(L"L").mesh(L"a").on(L"L").withMaterial(L"Unreadable").mesh(L"b").on(L"L").withMaterial(L"Fragile");
    build.done();
    replaceRenderMaterial(doc, build, L"Fragile", std::make_shared<MaterialFailingToConvert>());
    const std::string L = fmt::format("{}", doc.m_layer_table[build.layerIndex(L"L")].Id());
    const struct {
        const char* what;
        std::function<void()> change;
        std::string logged;
        std::wstring told;
    } cases[] = {
        {"a task fails",
         [&] {
             replaceRenderMaterial(doc, build, L"Unreadable", materialWithUnreadableTexture());
             edit.transformObject(build.object(L"a"), ON_Xform::TranslationTransformation(0, 0, 1));
         },
         "[error] continuous sync failed and stops: bucket node " + L + " was not built: the texture cannot be read here",
         L"Sync failed: bucket node " + std::wstring(L.begin(), L.end()) +
             L" was not built: the texture cannot be read here"},
        {"a material conversion throws",
         [&] {
             MaterialFailingToConvert::failing = true;
             const int index = build.materialIndex(L"Fragile");
             ON_Material changed = doc.m_material_table[index];
             changed.SetDiffuse(ON_Color(1, 2, 3));
             edit.modifyMaterial(index, changed);
         },
         "[error] continuous sync failed and stops: the material cannot be converted",
         L"Sync failed: the material cannot be converted"},
    };
    SyncController& controller = syncControllerInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replaceRenderMaterial(doc, build, L"Unreadable", std::make_shared<CRhRdkBasicMaterial>());
        MaterialFailingToConvert::failing = false;
        ASSERT_TRUE(controller.start(&doc));
        q7test::LogCapture log;
        c.change();
        rhinohost::notifyIdle(0);
        EXPECT_EQ(log.linesWith(c.logged).size(), 1u);
        EXPECT_TRUE(syncStateInstance().connected) << "stopped once the notification has returned";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (syncStateInstance().connected && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, FALSE);
        EXPECT_FALSE(syncStateInstance().connected);
        EXPECT_EQ(controller.sessionHandle(), nullptr);
        std::lock_guard lock(questionsMutex);
        EXPECT_EQ(questions, std::vector<std::wstring>{c.told});
        questions.clear();
    }
    MaterialFailingToConvert::failing = false;
}

} // namespace
