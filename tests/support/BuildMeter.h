// The status-bar progress meter the plug-in of this build drives: a document's, or on Rhino 6 the
// application's. Tests of what reaches the meter read it through these.
// Defined in BuildMeter.cpp, compiled for the version of the build (like BuildVersion.cpp).
#pragma once

#include <functional>
#include <vector>

#include "rhinoHost/ProgressMeter.h"

namespace buildmeter {

// Whether the meter processes Rhino's messages as it moves: Rhino 6's does not, so nothing (a
// timer, an edit, a posted call) runs on the user-interface thread while a flush waits for its
// worker.
extern const bool kPumpsMessages;

std::vector<rhinohost::MeterStep> record(const CRhinoDoc& doc);

void clear(const CRhinoDoc& doc);

// Called for every step of the meter; an empty function restores the default.
void setSink(std::function<void(const rhinohost::MeterStep&)> sink);

} // namespace buildmeter
