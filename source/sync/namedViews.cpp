#include "namedViews.h"

#include <string>

#include "RhRdkUuid.h"
#include "analytics/Q7ReporterPair.h"
#include "geometry/q7GeometryConversion.h"
#include "lengthFactor.h"
#include "logging/q7Logging.h"

namespace {

constexpr float kNamedViewPresetFov = 45.0f;

} // namespace

void sendScenes(SessionHandle session, CRhinoDoc* doc, float scale)
{
    if (!doc) {
        Q7_LOG_WARN("no document: no scenes are sent");
        return;
    }
    scale = usableLengthFactor(scale, "send scenes");
    const CRhinoDocProperties& properties = doc->Properties();
#if Q7_RHINO_VERSION == 6
    int count = 0;
    for (const ON_3dmView* view = properties.NamedView(0); view; view = properties.NamedView(++count)) {
#else
    for (int i = 0; i < properties.NamedViewCount(); ++i) {
        const ON_3dmView* view = properties.NamedView(i);
        if (!view)
            continue;
#endif
        const std::wstring name(view->m_name.Array());
        RendererCamera camera{};
        float fov = kNamedViewPresetFov;
        viewportToCamera(view->m_vp, camera, fov, scale);
        const ON_wString id = CRhRdkUuid(view->m_named_view_id).String(36);
        AddScene(session, id.Array(), name.c_str(), camera.data(), fov);
    }
    {
        // The reporter reports as it goes out of scope: before the list is sent.
        Q7ReporterPair reporter("sync_camera");
#if Q7_RHINO_VERSION == 6
        reporter.addProperty("value_number", count);
#else
        reporter.addProperty("value_number", properties.NamedViewCount());
#endif
    }
    SendScenes(session, doc->GetPathName());
}
