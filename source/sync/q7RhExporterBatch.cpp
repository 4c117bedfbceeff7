#include "q7RhExporterBatch.h"

#include "geometry/q7LengthUnit.h"
#include "logging/q7Logging.h"
#include "q7RhEventWatcher.h"

Q7RhExporterBatch::Q7RhExporterBatch(Q7RhEventWatcher* eventWatcher, SessionHandle session, CRhinoDoc* document)
    : doc(document), watcher(eventWatcher), sessionHandle(session)
{
}

Q7RhExporterBatch::~Q7RhExporterBatch()
{
    // The owner switches recording off first; should it not, the watcher must not keep a pointer
    // to the change set freed here.
    if (changes)
        watcher->setChangeSet(nullptr);
}

void Q7RhExporterBatch::enable(bool on)
{
    if (on) {
        // Whatever an earlier session left unsent is of no use to this one.
        changes = std::make_unique<ChangeSet>();
        watcher->setChangeSet(changes.get());
    } else {
        // The watcher lets go first, so it never points at a freed change set.
        watcher->setChangeSet(nullptr);
        changes.reset();
    }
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
    return centimetresPerModelUnit(doc->ModelUnits());
}
