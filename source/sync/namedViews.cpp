#include "namedViews.h"

#include "logging/q7Logging.h"

void sendScenes(SessionHandle, CRhinoDoc*, float scale)
{
    // The scenes, the scene list send and the "sync_camera" event come with the named views.
    Q7_LOG_INFO("named views are not sent yet (scale {})", scale);
}
