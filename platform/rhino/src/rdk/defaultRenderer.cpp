#include <mutex>

#include "rhinoHost/RenderContent.h"
#include "rhinoSdkApp.h"

namespace {

std::mutex rendererMutex;
// Rhino's own renderer unless the host is told otherwise.
ON_UUID rendererId = ON_UuidFromString("b5f1a1f0-7a43-4b1f-9a5e-2a3c1e8d4f60");

} // namespace

ON_UUID RhinoDefaultRendererId()
{
    std::lock_guard lock(rendererMutex);
    return rendererId;
}

namespace rhinohost {

void setDefaultRendererId(const ON_UUID& id)
{
    std::lock_guard lock(rendererMutex);
    rendererId = id;
}

} // namespace rhinohost
