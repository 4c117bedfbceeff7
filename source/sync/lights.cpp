#include "lights.h"

#include "logging/q7Logging.h"

void sendLights(SessionHandle, CRhinoDoc*, float scale)
{
    // The light conversion, its two renderer forms and its "sync_light" event come with the lights.
    Q7_LOG_INFO("lights are not sent yet (scale {})", scale);
}

void lightStatistics(int& count, std::vector<int>&)
{
    // Nothing is sent yet, so nothing is counted.
    count = 0;
}
