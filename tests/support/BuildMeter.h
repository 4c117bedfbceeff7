// The status-bar progress meter the plug-in of this build drives: a document's, or on Rhino 6 the
// application's. Tests of what reaches the meter read it through these.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "rhinoHost/ProgressMeter.h"

#ifndef Q7_RHINO_VERSION
#error "tests are built with Q7_RHINO_VERSION (tests/CMakeLists.txt)"
#endif

namespace buildmeter {

// Whether the meter processes Rhino's messages as it moves: Rhino 6's does not, so nothing (a
// timer, an edit, a posted call) runs on the user-interface thread while a flush waits for its
// worker.
constexpr bool kPumpsMessages = Q7_RHINO_VERSION != 6;

inline std::vector<rhinohost::MeterStep> record(const CRhinoDoc& doc)
{
#if Q7_RHINO_VERSION == 6
    (void)doc;
    return rhinohost::applicationMeterRecord();
#else
    return rhinohost::meterRecord(doc);
#endif
}

inline void clear(const CRhinoDoc& doc)
{
#if Q7_RHINO_VERSION == 6
    (void)doc;
    rhinohost::clearApplicationMeterRecord();
#else
    rhinohost::clearMeterRecord(doc);
#endif
}

// Called for every step of the meter; an empty function restores the default.
inline void setSink(std::function<void(const rhinohost::MeterStep&)> sink)
{
#if Q7_RHINO_VERSION == 6
    rhinohost::setApplicationMeterSink(std::move(sink));
#else
    if (sink)
        rhinohost::setMeterSink([sink](const CRhinoDoc&, const rhinohost::MeterStep& step) { sink(step); });
    else
        rhinohost::setMeterSink({});
#endif
}

} // namespace buildmeter
