#include "q7RhViewModifiedHandler.h"

Q7RhViewModifiedHandler::Q7RhViewModifiedHandler(Q7RhExporterBatch* exporter) : batch(exporter) {}

Q7RhViewModifiedHandler::~Q7RhViewModifiedHandler()
{
    if (enabled)
        disable();
}

// Registering for the host's view-modified notification comes with camera sync.
void Q7RhViewModifiedHandler::enable() { enabled = true; }

void Q7RhViewModifiedHandler::disable() { enabled = false; }

void Q7RhViewModifiedHandler::sendActiveViewCamera()
{
    // The camera send (entity or legacy form, by the renderer's version) comes with camera sync.
}
