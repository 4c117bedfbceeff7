#include "q7RhExporterBatch.h"

#include <cmath>

#include "logging/q7Logging.h"

Q7RhExporterBatch::Q7RhExporterBatch(Q7RhEventWatcher* eventWatcher, SessionHandle session, CRhinoDoc* document)
    : doc(document), watcher(eventWatcher), sessionHandle(session)
{
}

Q7RhExporterBatch::~Q7RhExporterBatch() = default;

void Q7RhExporterBatch::enable(bool on)
{
    // Attaching and detaching the change set to the watcher comes with continuous sync.
    enabled = on;
    idleSyncActive = on;
}

void Q7RhExporterBatch::enableIdleSync(bool on) { idleSyncActive = on; }

void Q7RhExporterBatch::exportAll()
{
    // The full send (materials, then every meshable object in batches) comes with continuous sync.
    Q7_LOG_INFO("the whole model is not sent yet: continuous sync is not part of this build");
}

void Q7RhExporterBatch::exportModification()
{
    // The incremental send comes with continuous sync; nothing is recorded yet, so nothing is due.
}

float Q7RhExporterBatch::unitScale() const
{
    const double metersPerUnit = doc->ModelUnits().MetersPerUnit();
    if (std::fabs(metersPerUnit) < 1e-12)
        return 100.0f;
    return static_cast<float>(100.0 / metersPerUnit);
}
