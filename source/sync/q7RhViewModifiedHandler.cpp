/*
 * Keeps the renderer's camera in step with Rhino's view for one session. A ViewWatch calls
 * sendActiveViewCamera: from Rhino 7 on it is the host's view-modified handler, before that a
 * poller. sendCamera takes the session and length factor from the batch and holds the session's
 * write lock for the whole send. It uses the camera entity for renderers of at least
 * kMinRendererVersion and the legacy call otherwise. projectionState records what the entity path
 * last sent, so a perspective camera goes before a two-point one only when the previous send was
 * not two-point.
 */
#include "q7RhViewModifiedHandler.h"

#include <cmath>

#include "SessionWriteLock.h"
#include "Version4.h"
#include "common/q7PlugInAccess.h"
#include "geometry/q7GeometryConversion.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "q7RhExporterBatch.h"
#if Q7_RHINO_VERSION >= 7
#include "q7RhViewModifiedHandlerImpl.h"
#else
#include "q7RhViewPoller.h"
#endif
#include "rendererQueries.h"

namespace {

constexpr int kCameraKind = 0;
constexpr const wchar_t* kCameraId = L"";
constexpr float kPresetFov = 45.0f;
// The initial value 10 is neither state set later, so the first two-point send always goes after a
// full perspective camera.
constexpr int kInitialProjectionState = 10;
constexpr int kTwoPointState = 1;
constexpr int kOtherProjectionState = 0;

#if Q7_RHINO_VERSION >= 7
// Without a plug-in instance, the handler is created with the nil id.
ON_UUID plugInId() { return plugInInstance() ? plugInInstance()->PlugInID() : ON_nil_uuid; }
#endif

} // namespace

#if Q7_RHINO_VERSION >= 7
class Q7RhViewModifiedHandler::ViewWatch : public Q7RhViewModifiedHandlerImpl {
public:
    using Q7RhViewModifiedHandlerImpl::Q7RhViewModifiedHandlerImpl;
};

Q7RhViewModifiedHandler::Q7RhViewModifiedHandler(Q7RhExporterBatch* exporter)
    : handler(new ViewWatch(plugInId())),
      projectionState(std::make_unique<int>(kInitialProjectionState)), batch(exporter)
{
    // Set after construction so that notifications can reach sendActiveViewCamera; the handler
    // sends nothing while holder is null.
    handler->holder = this;
}

Q7RhViewModifiedHandler::~Q7RhViewModifiedHandler()
{
    // A handler that is disabled or not registered is left as it is.
    if (handler->IsRegistered() && handler->IsEnabled()) {
        handler->Enable(false);
        handler->Unregister();
    }
}

void Q7RhViewModifiedHandler::enable()
{
    // Registered before enabled; disable undoes the two in the opposite order.
    handler->Register();
    handler->Enable(true);
}

void Q7RhViewModifiedHandler::disable()
{
    handler->Enable(false);
    handler->Unregister();
}

bool Q7RhViewModifiedHandler::isEnabled() const { return handler->IsRegistered() && handler->IsEnabled(); }
#else
class Q7RhViewModifiedHandler::ViewWatch : public Q7RhViewPoller {
public:
    using Q7RhViewPoller::Q7RhViewPoller;
};

Q7RhViewModifiedHandler::Q7RhViewModifiedHandler(Q7RhExporterBatch* exporter)
    : handler(std::make_unique<ViewWatch>(this)),
      projectionState(std::make_unique<int>(kInitialProjectionState)), batch(exporter)
{
}

// The poller goes first: its thread may be about to hand over a send that reads the state.
Q7RhViewModifiedHandler::~Q7RhViewModifiedHandler() { handler.reset(); }

void Q7RhViewModifiedHandler::enable() { handler->enable(); }

void Q7RhViewModifiedHandler::disable() { handler->disable(); }

bool Q7RhViewModifiedHandler::isEnabled() const { return handler->isEnabled(); }
#endif

void Q7RhViewModifiedHandler::sendCamera(const ON_Viewport& viewport)
{
    // Both values are read from the batch on each send, so each camera uses the session and factor
    // the batch has at that moment.
    const SessionHandle session = batch->session();
    const float scale = batch->unitScale();
    // Never inside a node the batch worker has open: the camera follows it.
    SessionWriteLock write(session);
    // Renderers older than kMinRendererVersion get only the legacy call, whatever the projection.
    if (isRendererVersionAtLeast(kMinRendererVersion))
        sendEntityCamera(*projectionState, viewport, session, scale);
    else
        sendLegacyCamera(viewport, session, scale);
}

void Q7RhViewModifiedHandler::sendActiveViewCamera()
{
    // After the document closed there is nothing to follow.
#if Q7_RHINO_VERSION >= 7
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    // Without an active document there is no view, and nothing is sent.
    CRhinoView* view = doc ? doc->ActiveView() : nullptr;
#else
    CRhinoView* view = RhinoApp().ActiveView();
#endif
    if (!view)
        return;
    sendCamera(view->ActiveViewport().VP());
}

void sendEntityCamera(int& projectionState, const ON_Viewport& viewport, SessionHandle session, float unitFactor)
{
    RendererCamera camera{};
    // The field of view that viewportToCamera writes is not sent on this path; the angles come
    // from the viewport itself.
    float unusedFov = kPresetFov;
    viewportToCamera(viewport, camera, unusedFov, unitFactor);

    ON_Xform P;
    viewport.GetXform(ON::coordinate_system::camera_cs, ON::coordinate_system::clip_cs, P);
    // Computed from the camera-to-clip matrix: P[0][0] = 1 gives 2 * 45 = 90 degrees. Only the
    // Rhino 8 build sends these values.
    const double fovMatrixH = 2.0 * ON_DegreesFromRadians(std::atan(1.0 / P[0][0]));
    const double fovMatrixV = 2.0 * ON_DegreesFromRadians(std::atan(1.0 / P[1][1]));
    double halfVertical = 0.0, halfHorizontal = 0.0;
    viewport.GetCameraAngle(nullptr, &halfVertical, &halfHorizontal);
    // The half angles are doubled and converted to degrees: a half angle of 0.5 radians gives
    // about 57.3 degrees.
    const auto fovH = static_cast<float>(ON_DegreesFromRadians(2.0 * halfHorizontal));
    const auto fovV = static_cast<float>(ON_DegreesFromRadians(2.0 * halfVertical));

    // A two-point viewport is a perspective one too: it is asked first.
    if (viewport.IsTwoPointPerspectiveProjection()) {
        // The renderer needs a full perspective camera before it takes a two-point one.
        if (projectionState != kTwoPointState)
            sendPerspectiveCamera(session, kCameraId, camera, fovH, fovV);
        // Half of each off-centre projection term, with the horizontal one negated: P[0][2] = 0.2
        // and P[1][2] = 0.1 give (-0.1, 0.05).
        const float shift[2] = {static_cast<float>(-0.5 * P[0][2]), static_cast<float>(0.5 * P[1][2])};
        const float scale[5] = {0, 0, 1, 0, 0};
        // A reset before and after each send keeps properties of one send from carrying into the
        // next.
        Q7ResetEntityProperty(session, kCameraKind, kCameraId);
        Q7SetEntityIntProperty(session, kCameraKind, kCameraId, L"projection_mode", 1);
        Q7SetEntityFloatArrayProperty(session, kCameraKind, kCameraId, L"two_point_perspective_shift", shift, 2);
        Q7SetEntityFloatArrayProperty(session, kCameraKind, kCameraId, L"two_point_perspective_scale", scale, 5);
        Q7SetEntityFloatArrayProperty(session, kCameraKind, kCameraId, L"transform", camera.data(), 9);
#if Q7_RHINO_VERSION == 8
        Q7SetEntityFloatProperty(session, kCameraKind, kCameraId, L"fov_h", static_cast<float>(fovMatrixH));
        Q7SetEntityFloatProperty(session, kCameraKind, kCameraId, L"fov_v", static_cast<float>(fovMatrixV));
#else
        (void)fovMatrixH;
        (void)fovMatrixV;
        Q7SetEntityFloatProperty(session, kCameraKind, kCameraId, L"fov_h", fovH);
        Q7SetEntityFloatProperty(session, kCameraKind, kCameraId, L"fov_v", fovV);
#endif
        Q7SendCamera(session);
        Q7ResetEntityProperty(session, kCameraKind, kCameraId);
        // Recorded after the send, so the next two-point view skips the perspective step.
        projectionState = kTwoPointState;
    } else if (viewport.IsPerspectiveProjection()) {
        sendPerspectiveCamera(session, kCameraId, camera, fovH, fovV);
        projectionState = kOtherProjectionState;
    } else {
        sendLegacyCamera(viewport, session, unitFactor);
        // Parallel views take the legacy call even on new renderers, and they clear the two-point
        // state.
        projectionState = kOtherProjectionState;
    }
}

// Sends projection mode 0 with the transform and both angles as one camera send, between two
// resets.
void sendPerspectiveCamera(SessionHandle session, const wchar_t* id, const std::array<float, 9>& camera, float fovH,
                           float fovV)
{
    Q7ResetEntityProperty(session, kCameraKind, id);
    Q7SetEntityIntProperty(session, kCameraKind, id, L"projection_mode", 0);
    Q7SetEntityFloatArrayProperty(session, kCameraKind, id, L"transform", camera.data(), 9);
    Q7SetEntityFloatProperty(session, kCameraKind, id, L"fov_h", fovH);
    Q7SetEntityFloatProperty(session, kCameraKind, id, L"fov_v", fovV);
    Q7SendCamera(session);
    Q7ResetEntityProperty(session, kCameraKind, id);
}

void sendLegacyCamera(const ON_Viewport& viewport, SessionHandle session, float unitFactor)
{
    RendererCamera camera{};
    // fov starts at kPresetFov and is passed to viewportToCamera by reference; whatever value it
    // holds afterwards goes out with the transform.
    float fov = kPresetFov;
    viewportToCamera(viewport, camera, fov, unitFactor);
    SendCameraTransformFov(session, camera.data(), fov);
}
