#include "rhinoHost/ProgressMeter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <map>
#include <mutex>
#include <unistd.h>

#include "DocumentAccess.h"

namespace rhinohost {
namespace {

struct MeterRecords {
    std::mutex mutex;
    std::map<const CRhinoDoc*, std::vector<MeterStep>> steps;
    MeterSink sink;
};

MeterRecords& records()
{
    static MeterRecords* r = new MeterRecords;
    return *r;
}

// A bar of 40 cells with the label and the percentage, redrawn in place.
void drawOnTerminal(const CRhinoDoc&, const MeterStep& step)
{
    static const bool terminal = ::isatty(STDERR_FILENO) != 0;
    static std::string label;
    if (!terminal)
        return;
    if (step.kind == MeterStep::started)
        label = ON_String(ON_wString(step.label)).str();
    if (step.kind == MeterStep::ended) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        return;
    }
    const int span = step.upper - step.lower;
    const double done = span > 0 ? std::clamp(double(step.position - step.lower) / span, 0.0, 1.0) : 0.0;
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
        r.steps[&doc].push_back(step);
        sink = r.sink;
    }
    if (sink)
        sink(doc, step);
    else
        drawOnTerminal(doc, step);
}

std::vector<MeterStep> meterRecord(const CRhinoDoc& doc)
{
    auto& r = records();
    std::lock_guard lock(r.mutex);
    const auto it = r.steps.find(&doc);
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
