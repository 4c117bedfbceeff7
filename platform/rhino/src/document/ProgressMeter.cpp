/*
 * Records progress-meter steps for each document and for the application. Each step goes to a sink
 * the host has set; without one, a bar is drawn on stderr when stderr is a terminal. All records
 * and sinks live in one mutex-guarded MeterRecords. The CRhinoApp status-bar methods keep the
 * application meter's bounds and position in applicationMeter and turn Start, Pos and End into
 * started, moved and ended steps. Hosts read or clear the records per document or for the
 * application.
 */
#include "rhinoHost/ProgressMeter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <map>
#include <mutex>
#include <unistd.h>

#include "DocumentAccess.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdkApp.h"

namespace rhinohost {
namespace {

struct MeterRecords {
    std::mutex mutex;
    // Keyed by document address; a document's entry stays until clearMeterRecord erases it.
    std::map<const CRhinoDoc*, std::vector<MeterStep>> steps;
    std::vector<MeterStep> applicationSteps;
    MeterSink sink;
    ApplicationMeterSink applicationSink;
};

// The application's meter (Rhino 6): user-interface thread only, like the documents' meters.
struct ApplicationMeter {
    int lower = 0;
    int upper = 0;
    int position = 0;
};

ApplicationMeter& applicationMeter()
{
    static ApplicationMeter meter;
    return meter;
}

MeterRecords& records()
{
    // Allocated once and never deleted, so the records stay usable even during static destruction.
    static MeterRecords* r = new MeterRecords;
    return *r;
}

// A bar of 40 cells with the label and the percentage, redrawn in place.
void drawOnTerminal(const MeterStep& step)
{
    // Tested once per process; when stderr is not a terminal, nothing is drawn.
    static const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // Kept from the started step, because moved and ended steps carry an empty label.
    static std::string label;
    if (!terminal)
        return;
    if (step.kind == MeterStep::started)
        label = ON_String(ON_wString(step.label)).str();
    if (step.kind == MeterStep::ended) {
        // The carriage return and the erase-to-end-of-line sequence wipe the bar from the line.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        return;
    }
    const int span = step.upper - step.lower;
    // The fraction done is clamped to 0..1, and an empty or reversed span draws 0. For example,
    // lower 0, upper 200 and position 50 give 0.25.
    const double done = span > 0 ? std::clamp(double(step.position - step.lower) / span, 0.0, 1.0) : 0.0;
    // Rounds to the nearest cell: 0.25 * 40 + 0.5 = 10.5, which gives 10 cells and prints 25%.
    const int cells = static_cast<int>(done * 40.0 + 0.5);
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", label.c_str(), std::string(static_cast<size_t>(cells), '#').c_str(),
                 std::string(static_cast<size_t>(40 - cells), '-').c_str(), static_cast<int>(done * 100.0 + 0.5));
    std::fflush(stderr);
}

} // namespace

void recordMeterStep(const CRhinoDoc& doc, const MeterStep& step)
{
    MeterSink sink;
    {
        auto& r = records();
        std::lock_guard lock(r.mutex);
        // operator[] creates the document's record on its first step.
        r.steps[&doc].push_back(step);
        // The sink is copied under the lock and called after the lock is released, so a sink that
        // reads or records steps does not deadlock.
        sink = r.sink;
    }
    if (sink)
        sink(doc, step);
    else
        drawOnTerminal(step);
}

void recordApplicationMeterStep(const MeterStep& step)
{
    ApplicationMeterSink sink;
    {
        auto& r = records();
        std::lock_guard lock(r.mutex);
        r.applicationSteps.push_back(step);
        sink = r.applicationSink;
    }
    if (sink)
        sink(step);
    else
        drawOnTerminal(step);
}

std::vector<MeterStep> applicationMeterRecord()
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    return r.applicationSteps;
}

void clearApplicationMeterRecord()
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.applicationSteps.clear();
}

void setApplicationMeterSink(ApplicationMeterSink sink)
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.applicationSink = std::move(sink);
}

std::vector<MeterStep> meterRecord(const CRhinoDoc& doc)
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    const auto it = r.steps.find(&doc);
    // An unknown document gives an empty list.
    return it == r.steps.end() ? std::vector<MeterStep>{} : it->second;
}

void clearMeterRecord(const CRhinoDoc& doc)
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.steps.erase(&doc);
}

void setMeterSink(MeterSink sink)
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.sink = std::move(sink);
}

} // namespace rhinohost

int CRhinoApp::StatusBarProgressMeterStart(int lowerLimit, int upperLimit, const wchar_t* label, bool, bool)
{
    rhinohost::requireVersionMember("CRhinoApp::StatusBarProgressMeterStart", 6, 6);
    auto& meter = rhinohost::applicationMeter();
    // Start resets the position to the lower limit.
    meter = {lowerLimit, upperLimit, lowerLimit};
    rhinohost::recordApplicationMeterStep(
        {rhinohost::MeterStep::started, lowerLimit, upperLimit, lowerLimit, label ? label : L""});
    return 1;
}

int CRhinoApp::StatusBarProgressMeterPos(int position, bool absolute)
{
    rhinohost::requireVersionMember("CRhinoApp::StatusBarProgressMeterPos", 6, 6);
    auto& meter = rhinohost::applicationMeter();
    // A relative move adds to the last position: from 10, Pos(5, false) gives 15 and Pos(5, true)
    // gives 5. The position is not clamped to the limits.
    meter.position = absolute ? position : meter.position + position;
    rhinohost::recordApplicationMeterStep({rhinohost::MeterStep::moved, meter.lower, meter.upper, meter.position, L""});
    return meter.position;
}

void CRhinoApp::StatusBarProgressMeterEnd()
{
    rhinohost::requireVersionMember("CRhinoApp::StatusBarProgressMeterEnd", 6, 6);
    const auto& meter = rhinohost::applicationMeter();
    // The ended step repeats the last bounds and position.
    rhinohost::recordApplicationMeterStep({rhinohost::MeterStep::ended, meter.lower, meter.upper, meter.position, L""});
}
