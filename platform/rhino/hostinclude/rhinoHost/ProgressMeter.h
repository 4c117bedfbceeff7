// The status-bar progress meters of the documents and, on Rhino 6, of the application: a record of
// every call, for tests, and a sink where the host shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CRhinoDoc;

namespace rhinohost {

struct MeterStep {
    enum Kind { started, moved, ended };
    Kind kind = started;
    // start: the limits and the label; position: the new position.
    int lower = 0;
    int upper = 0;
    int position = 0;
    std::wstring label;
    bool operator==(const MeterStep&) const = default;
};

// Every meter call of the document since it was made (or since the record was cleared).
std::vector<MeterStep> meterRecord(const CRhinoDoc& doc);
void clearMeterRecord(const CRhinoDoc& doc);

// Every call of the application's meter (Rhino 6) since the process started or the record was
// cleared.
std::vector<MeterStep> applicationMeterRecord();
void clearApplicationMeterRecord();
// Called for every step of the application's meter. Default: as for the documents' meters.
using ApplicationMeterSink = std::function<void(const MeterStep& step)>;
void setApplicationMeterSink(ApplicationMeterSink sink);

// Called for every meter step of every document. Default: a bar on standard error when it is a
// terminal, nothing otherwise.
using MeterSink = std::function<void(const CRhinoDoc& doc, const MeterStep& step)>;
void setMeterSink(MeterSink sink);

} // namespace rhinohost
