#include "Q7ReporterSensor.h"

Q7ReporterSensor::~Q7ReporterSensor()
{
    if (autoReport)
        report();
}

void Q7ReporterSensor::report()
{
    try {
        sensors_analytics::Sdk::Track(prefix + eventName, properties);
        sensors_analytics::Sdk::Flush();
    } catch (...) {
        // The kit's calls do not throw; a reporter never lets anything out of its destructor.
    }
}
