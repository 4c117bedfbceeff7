/*
 * Sends meter calls either to Rhino 6's application-wide record and sink or to the per-document
 * ones of later versions. The choice is made at compile time by Q7_RHINO_VERSION.
 */
#include "BuildMeter.h"

#include <utility>

#ifndef Q7_RHINO_VERSION
#error "the tests' support is built with Q7_RHINO_VERSION (tests/support/CMakeLists.txt)"
#endif

namespace buildmeter {

const bool kPumpsMessages = Q7_RHINO_VERSION != 6;

std::vector<rhinohost::MeterStep> record(const CRhinoDoc& doc)
{
#if Q7_RHINO_VERSION == 6
    (void)doc;
    return rhinohost::applicationMeterRecord();
#else
    return rhinohost::meterRecord(doc);
#endif
}

void clear(const CRhinoDoc& doc)
{
#if Q7_RHINO_VERSION == 6
    (void)doc;
    rhinohost::clearApplicationMeterRecord();
#else
    rhinohost::clearMeterRecord(doc);
#endif
}

void setSink(std::function<void(const rhinohost::MeterStep&)> sink)
{
#if Q7_RHINO_VERSION == 6
    rhinohost::setApplicationMeterSink(std::move(sink));
#else
    // An empty sink is passed on empty rather than wrapped, so the default comes back.
    if (sink)
        rhinohost::setMeterSink([sink](const CRhinoDoc&, const rhinohost::MeterStep& step) { sink(step); });
    else
        rhinohost::setMeterSink({});
#endif
}

} // namespace buildmeter
