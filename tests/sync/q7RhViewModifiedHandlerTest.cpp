// Camera sync against a renderer of the test's own: the entity and legacy sends by projection and
// renderer version, the two-point sequence, the view-modified notification with its throttle.
#include <chrono>
#include <cmath>
#include <thread>
#include <glib.h>

#include "SyncSendFixture.h"
#include "sync/SyncModeLock.h"
#include "sync/q7RhExporterBatch.h"
#include "sync/q7RhViewModifiedHandler.h"
#if Q7_RHINO_VERSION >= 7
#include "sync/q7RhViewModifiedHandlerImpl.h"
#else
#include <unistd.h>

#include "LogCapture.h"
#include "sync/q7RhViewPoller.h"
#endif

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Only these journal functions count as camera calls, so the session's other calls don't enter
// trace() or the counts.
const std::vector<std::string> kCameraCalls = {"Q7ResetEntityProperty", "Q7SetEntityIntProperty", "Q7SetEntityFloatProperty",
                                               "Q7SetEntityFloatArrayProperty", "Q7SendCamera", "SendCameraTransformFov"};

// Runs the user-interface loop until done() holds, at most for the bound.
template <typename Done>
bool pumpUntil(Done done, std::chrono::milliseconds bound = std::chrono::milliseconds(2000))
{
    // Tests also call this with a done() that is always false, as a plain timed run of the loop.
    const auto deadline = Clock::now() + bound;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

class CameraSync : public SyncSendTest {
protected:
    void SetUp() override
    {
        SyncSendTest::SetUp();
        build.units(ON_UnitSystem(ON::LengthUnitSystem::Millimeters)).view(L"Perspective", ON::perspective_view, true);
        // The fixed starting camera is set before any holder exists, so no handler sees this
        // change.
        edit.setViewport(view(), viewport(ON::perspective_view));
    }

    // Binds a holder to a freshly linked session.
    Q7RhViewModifiedHandler& holderFor(std::vector<std::string> rendererArgs = {})
    {
        // The batch takes the fixture's session and document. The holder is built on the batch,
        // and being declared after it, is destroyed first.
        linked(std::move(rendererArgs));
        batch = std::make_unique<Q7RhExporterBatch>(nullptr, session, &doc);
        holder = std::make_unique<Q7RhViewModifiedHandler>(batch.get());
        return *holder;
    }

    CRhinoView& view() { return build.viewNamed(L"Perspective"); }
    ON_Viewport viewport(ON::view_projection projection, const ON_3dPoint& location = ON_3dPoint(1, 2, 100))
    {
        // ON_Viewport's own camera looks down the z axis with y up.
        ON_Viewport vp;
        vp.SetProjection(projection);
        vp.SetCameraLocation(location);
        // Only a parallel view gets an explicit frustum; perspective views keep ON_Viewport's
        // default one.
        if (projection == ON::parallel_view)
            vp.SetFrustum(-10, 10, -10, 10, 1, 1000);
        return vp;
    }
    // A change of the active view, with its notification.
    void change(ON::view_projection projection, const ON_3dPoint& location = ON_3dPoint(1, 2, 100))
    {
        edit.setViewport(view(), viewport(projection, location));
    }

    // The camera calls so far in short: R reset, P0/P1 projection mode, S entity send, L legacy send.
    static std::string trace()
    {
        // Each call adds one token. For the projection mode the value is dumped, so
        // projection_mode 0 gives "P0 ". Float and float-array property calls add nothing here,
        // though they count in the size checks.
        std::string out;
        for (const auto& c : calls(kCameraCalls)) {
            const std::string f = c["function"];
            if (f == "Q7ResetEntityProperty")
                out += "R ";
            else if (f == "Q7SetEntityIntProperty")
                out += "P" + c["args"]["value"].dump() + " ";
            else if (f == "Q7SendCamera")
                out += "S ";
            else if (f == "SendCameraTransformFov")
                out += "L ";
        }
        return out;
    }
    // The camera record of a default view moved to location, with the batch exporter's factor.
    json cameraAt(const ON_3dPoint& location) const
    {
        const double s = batch->unitScale();
        // Position is swapped to (y, x, z) and scaled, followed by direction (0, 0, -1) and up (1,
        // 0, 0): the same swap applied to the default camera. For example, (1, 2, 100) at factor s
        // gives {2s, s, 100s, 0, 0, -1, 1, 0, 0}.
        return json{static_cast<float>(s * location.y), static_cast<float>(s * location.x),
                    static_cast<float>(s * location.z), 0, 0, -1, 1, 0, 0};
    }
    static size_t cameraSends() { return calls({"Q7SendCamera", "SendCameraTransformFov"}).size(); }
    // The transform of the last entity camera sent.
    static json lastTransform()
    {
        // Stays null until a transform is sent; otherwise it holds the newest one, which the pumps
        // compare against.
        json last;
        for (const auto& c : calls({"Q7SetEntityFloatArrayProperty"}))
            if (c["args"]["key"] == "transform")
                last = c["args"]["values"];
        return last;
    }

    std::unique_ptr<Q7RhExporterBatch> batch;
    std::unique_ptr<Q7RhViewModifiedHandler> holder;
};

TEST_F(CameraSync, EntitySendsAreFramedAndATwoPointSendFollowsOnePerspectiveSend)
{
    auto& h = holderFor();
    const std::string perspective = "R P0 S R ", twoPoint = "R P1 S R ";
    // The steps run in order on one holder, so each expectation depends on the previous send. A
    // two-point view is preceded by a full perspective send unless the last entity send was
    // already two-point. A legacy parallel send in between brings the perspective send back.
    const struct {
        ON::view_projection projection;
        std::string expected;
    } steps[] = {
        {ON::two_point_perspective_view, perspective + twoPoint},
        {ON::two_point_perspective_view, twoPoint},
        {ON::perspective_view, perspective},
        {ON::two_point_perspective_view, perspective + twoPoint},
        {ON::parallel_view, "L "},
        {ON::two_point_perspective_view, perspective + twoPoint},
    };
    int i = 0;
    for (const auto& step : steps) {
        // Cleared per step, so trace() shows only that step's calls.
        q7plugin::testing::clearJournal();
        h.sendCamera(viewport(step.projection));
        EXPECT_EQ(trace(), step.expected) << "step " << i++;
    }
}

TEST_F(CameraSync, ATwoPointCameraCarriesItsShiftScaleAndFrustumAngles)
{
    auto& h = holderFor();
    ON_Viewport vp = viewport(ON::two_point_perspective_view);
    // Shifted upwards, as a two-point perspective keeps verticals vertical.
    const double l = -0.1, r = 0.1, b = -0.05, t = 0.15, n = 0.1;
    // Centred horizontally ((r + l) / 2 = 0) but shifted vertically ((t + b) / 2 = 0.05).
    ASSERT_TRUE(vp.SetFrustum(l, r, b, t, n, 1000));
    h.sendCamera(vp);

    const auto sent = calls(kCameraCalls);
    // The perspective send takes 7 calls, with its fov_h and fov_v at indices 3 and 4. The
    // two-point send takes 9, starting with its reset at 7; indices 8 to 13 hold its mode, shift,
    // scale, transform and two angles.
    ASSERT_EQ(sent.size(), 16u);
    std::vector<std::pair<std::string, json>> twoPoint;
    for (size_t i = 8; i < 14; ++i)
        twoPoint.emplace_back(sent[i]["args"]["key"], sent[i]["args"].contains("values") ? sent[i]["args"]["values"]
                                                                                            : sent[i]["args"]["value"]);
    ASSERT_EQ(twoPoint.size(), 6u);
    EXPECT_EQ(twoPoint[0], (std::pair<std::string, json>{"projection_mode", 1}));
    EXPECT_EQ(twoPoint[1].first, "two_point_perspective_shift");
    // Horizontal shift: -0.5 * 0 / 0.2 = 0. Vertical: 0.5 * 0.1 / 0.2 = 0.25.
    EXPECT_FLOAT_EQ(twoPoint[1].second[0].get<float>(), static_cast<float>(-0.5 * (r + l) / (r - l)));
    EXPECT_FLOAT_EQ(twoPoint[1].second[1].get<float>(), static_cast<float>(0.5 * (t + b) / (t - b)));
    EXPECT_EQ(twoPoint[2], (std::pair<std::string, json>{"two_point_perspective_scale", json{0, 0, 1, 0, 0}}));
    EXPECT_EQ(twoPoint[3], (std::pair<std::string, json>{"transform", cameraAt(ON_3dPoint(1, 2, 100))}));
    EXPECT_EQ(twoPoint[4].first, "fov_h");
    EXPECT_EQ(twoPoint[5].first, "fov_v");
#if Q7_RHINO_VERSION == 8
    // From the camera-to-clip transform: the whole off-centre frustum.
    EXPECT_NEAR(twoPoint[5].second.get<double>(), 2 * ON_DegreesFromRadians(std::atan((t - b) / 2 / n)), 1e-4);
#else
    // Rhino 7 and 6 send the camera angles of the perspective send before it.
    EXPECT_EQ(sent[3]["args"]["key"], "fov_h");
    EXPECT_EQ(twoPoint[4].second, sent[3]["args"]["value"]);
    EXPECT_EQ(sent[4]["args"]["key"], "fov_v");
    EXPECT_EQ(twoPoint[5].second, sent[4]["args"]["value"]);
#endif
    // (r - l) / 2 / n = 1 as well, so every version must send 90 degrees horizontally.
    EXPECT_NEAR(twoPoint[4].second.get<double>(), 2 * ON_DegreesFromRadians(std::atan((r - l) / 2 / n)), 1e-4);
}

TEST_F(CameraSync, AnOlderRendererGetsLegacySendsAndTheProjectionStateWaits)
{
    auto& h = holderFor();
    h.sendCamera(viewport(ON::two_point_perspective_view));

    // The version is asked at every send.
    renderer->set({{"version", "2.6.9.10"}});
    q7plugin::testing::clearJournal();
    h.sendCamera(viewport(ON::perspective_view));
    h.sendCamera(viewport(ON::two_point_perspective_view));
    h.sendCamera(viewport(ON::parallel_view));
    EXPECT_EQ(trace(), "L L L ");
    const auto legacy = calls({"SendCameraTransformFov"});
    EXPECT_EQ(legacy[2]["args"]["fov"], 5.0) << "parallel";

    renderer->set({{"version", "2.7.0.15"}});
    q7plugin::testing::clearJournal();
    h.sendCamera(viewport(ON::two_point_perspective_view));
    // No perspective send comes first, because the projection state of the last entity send
    // (two-point) survived the legacy sends in between.
    EXPECT_EQ(trace(), "R P1 S R ") << "the last entity send was a two-point one";
}

TEST_F(CameraSync, TheCameraFollowsTheUnitsOfTheBatchExporter)
{
    auto& h = holderFor();
    // Unset and None are included as well. Since cameraAt scales by the batch's own unitScale(),
    // the transform must match whatever factor the batch reports for each unit.
    for (const auto unit : {ON::LengthUnitSystem::Millimeters, ON::LengthUnitSystem::Meters, ON::LengthUnitSystem::Feet,
                            ON::LengthUnitSystem::Unset, ON::LengthUnitSystem::None}) {
        edit.setModelUnits(ON_UnitSystem(unit));
        q7plugin::testing::clearJournal();
        h.sendActiveViewCamera();
        EXPECT_EQ(lastTransform(), cameraAt(ON_3dPoint(1, 2, 100))) << static_cast<int>(unit);
    }
}

#if Q7_RHINO_VERSION >= 7
TEST_F(CameraSync, NotificationsSendOnlyWhileEnabledAndNeverWithoutADocument)
{
    auto& h = holderFor();
    EXPECT_FALSE(h.isEnabled());
    change(ON::perspective_view, ON_3dPoint(0, 0, 50));
    EXPECT_EQ(cameraSends(), 0u) << "nothing registered before enable";

    h.enable();
    EXPECT_TRUE(h.isEnabled());
    h.disable();
    EXPECT_FALSE(h.isEnabled());
    change(ON::perspective_view, ON_3dPoint(0, 0, 60));
    // Runs the loop for 40 ms so any delayed send would appear before the count.
    pumpUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_EQ(cameraSends(), 0u) << "view sync off";

    h.enable();
    // View sync is on but there is no active document, so neither an explicit send nor a
    // notification may reach the renderer.
    rhinohost::setActiveDoc(nullptr);
    h.sendActiveViewCamera();
    change(ON::perspective_view, ON_3dPoint(0, 0, 70));
    pumpUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_EQ(cameraSends(), 0u) << "no active document";
}

TEST_F(CameraSync, ABurstOfChangesSendsItsFirstAndItsFinalCamera)
{
    auto& h = holderFor();
    h.enable();
    // Past the window that began when the handler was made.
    pumpUntil([] { return false; }, std::chrono::milliseconds(25));

    const auto start = Clock::now();
    for (int z = 101; z <= 105; ++z)
        change(ON::perspective_view, ON_3dPoint(1, 2, z));
    // The exact count is checked only when all five changes fell within one throttle window; on a
    // slow run they may span several windows.
    const bool withinOneWindow = Clock::now() - start < std::chrono::nanoseconds(Q7RhViewModifiedHandlerImpl::kThrottleNs);
    const json finalCamera = cameraAt(ON_3dPoint(1, 2, 105));
    ASSERT_TRUE(pumpUntil([&] { return lastTransform() == finalCamera; })) << lastTransform().dump();
    // Nothing more follows once the final camera went out.
    const size_t sends = cameraSends();
    pumpUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_EQ(cameraSends(), sends);
    if (withinOneWindow) {
        // Within one window, the first change goes at once and the rest collapse into one trailing
        // send of the last camera (105).
        EXPECT_EQ(sends, 2u);
        EXPECT_EQ(calls({"Q7SetEntityFloatArrayProperty"})[0]["args"]["values"], cameraAt(ON_3dPoint(1, 2, 101)))
            << "the first goes at once";
    }
    // The renderer's own scene must end on the final camera, not an intermediate one.
    const json dumped = documentDump();
    ASSERT_TRUE(dumped.is_object());
    EXPECT_EQ(dumped["camera"]["properties"]["transform"], finalCamera) << dumped["camera"].dump();
}
#else
// Long enough for several looks of the poller, pauses included.
constexpr std::chrono::milliseconds kSeveralLooks = 4 * (Q7RhViewPoller::kPauseAfterSend + Q7RhViewPoller::kPauseWhileStill);

TEST_F(CameraSync, ThePollerSendsAfterEachViewChangeWhileViewSyncIsOnAndOnlyFromTheUiThread)
{
    auto& h = holderFor();
    change(ON::perspective_view, ON_3dPoint(0, 0, 50));
    pumpUntil([] { return false; }, kSeveralLooks);
    EXPECT_FALSE(h.isEnabled());
    EXPECT_EQ(cameraSends(), 0u) << "nothing watches before enable";

    h.enable();
    EXPECT_TRUE(h.isEnabled());
    // The first look finds a view it has not seen yet.
    ASSERT_TRUE(pumpUntil([&] { return lastTransform() == cameraAt(ON_3dPoint(0, 0, 50)); }));
    pumpUntil([] { return false; }, kSeveralLooks);
    // Many looks yield one send: an unchanged view is not sent again.
    EXPECT_EQ(cameraSends(), 1u) << "nothing while the view stands still";

    change(ON::perspective_view, ON_3dPoint(0, 0, 60));
    ASSERT_TRUE(pumpUntil([&] { return lastTransform() == cameraAt(ON_3dPoint(0, 0, 60)); }));
    pumpUntil([] { return false; }, kSeveralLooks);
    EXPECT_EQ(cameraSends(), 2u);

    h.disable();
    EXPECT_FALSE(h.isEnabled());
    change(ON::perspective_view, ON_3dPoint(0, 0, 70));
    pumpUntil([] { return false; }, kSeveralLooks);
    EXPECT_EQ(cameraSends(), 2u) << "view sync off";

    h.enable();
    // Re-enabling sends the change made while sync was off, because it differs from the last
    // camera sent.
    ASSERT_TRUE(pumpUntil([&] { return lastTransform() == cameraAt(ON_3dPoint(0, 0, 70)); }));
    h.disable();

    // Every send ran on this, the user-interface thread, never beside its other sends.
    const auto ui = static_cast<long>(::gettid());
    for (const auto& entry : q7plugin::testing::journal())
        EXPECT_EQ(entry.thread, ui) << entry.function;
}

TEST_F(CameraSync, ThePollerStopsForGoodWhenNoDocumentIsActive)
{
    q7test::LogCapture log;
    auto& h = holderFor();
    h.enable();
    ASSERT_TRUE(pumpUntil([] { return cameraSends() == 1; }));

    rhinohost::setActiveDoc(nullptr);
    // Waits for the poller's stop message before restoring the document, so the stop has surely
    // happened.
    ASSERT_TRUE(pumpUntil([&] { return !log.linesWith("no active document: the view poller stops").empty(); }));
    rhinohost::setActiveDoc(&doc);
    change(ON::perspective_view, ON_3dPoint(0, 0, 80));
    pumpUntil([] { return false; }, kSeveralLooks);
    EXPECT_TRUE(h.isEnabled()) << "view sync stays on";
    EXPECT_EQ(cameraSends(), 1u);

    // Only disable then enable starts a new poller, which then sends the camera changed while
    // stopped.
    h.disable();
    h.enable();
    EXPECT_TRUE(pumpUntil([&] { return lastTransform() == cameraAt(ON_3dPoint(0, 0, 80)); }));
}

TEST_F(CameraSync, ThePollerSendsAChangeMadeDuringAnExportOnceTheExportIsOver)
{
    auto& h = holderFor();
    h.enable();
    ASSERT_TRUE(pumpUntil([] { return cameraSends() == 1; }));
    {
        // Export mode lasts for this scope; once the guard is destroyed, the poller sends the
        // change held back.
        SyncModeLock::ExportMode exporting;
        change(ON::perspective_view, ON_3dPoint(0, 0, 90));
        pumpUntil([] { return false; }, kSeveralLooks);
        EXPECT_EQ(cameraSends(), 1u) << "nothing goes in export mode";
    }
    EXPECT_TRUE(pumpUntil([&] { return lastTransform() == cameraAt(ON_3dPoint(0, 0, 90)); }));
    h.disable();
}

TEST_F(CameraSync, AHolderDestroyedWhileItsPollerWaitsForALookLeavesNothingBehind)
{
    holderFor();
    for (int round = 0; round < 10; ++round) {
        holder = std::make_unique<Q7RhViewModifiedHandler>(batch.get());
        holder->enable();
        // The poller's first look is posted to this thread; the holder goes before it is answered.
        const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
        // Spins until the poller's first look has been posted to this thread's main context, for
        // at most 2 s.
        while (!g_main_context_pending(nullptr) && Clock::now() < deadline)
            std::this_thread::yield();
        // The holder goes while that look is still queued; the pump that follows dispatches it,
        // and no send may result.
        holder.reset();
        pumpUntil([] { return false; }, std::chrono::milliseconds(5));
        EXPECT_EQ(cameraSends(), 0u) << round;
    }
}
#endif

// The notification's retry; the Rhino 6 poller has its own test above.
#if Q7_RHINO_VERSION >= 7
TEST_F(CameraSync, AViewChangeWhileAnExportWaitsIsSentAfterTheExport)
{
    auto& h = holderFor();
    h.enable();
    pumpUntil([] { return false; }, std::chrono::milliseconds(25));
    {
        // The export holds export mode and pumps messages while its tasks run.
        SyncModeLock::ExportMode exporting;
        change(ON::perspective_view, ON_3dPoint(1, 2, 120));
        pumpUntil([] { return false; }, std::chrono::milliseconds(60));
        EXPECT_EQ(cameraSends(), 0u) << "nothing of the sync session goes in export mode";
    }
    const json moved = cameraAt(ON_3dPoint(1, 2, 120));
    ASSERT_TRUE(pumpUntil([&] { return lastTransform() == moved; })) << lastTransform().dump();
    for (const auto& entry : q7plugin::testing::journal()) {
        // Calls tied to a session must all carry sync mode 1; entries with session 0 are not
        // checked.
        if (entry.session != 0) {
            EXPECT_EQ(entry.syncMode, 1) << entry.function;
        }
    }
    // Sent once: the retries stop with it.
    pumpUntil([] { return false; }, std::chrono::milliseconds(40));
    // Still one send after 40 ms more: the retry that waited out the export stops once it has
    // sent.
    EXPECT_EQ(cameraSends(), 1u);
}
#endif

} // namespace
