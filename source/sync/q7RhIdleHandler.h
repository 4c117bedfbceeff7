// Rhino's idle notification for continuous sync: while its batch exporter sends at idle time and
// has recorded changes, each idle turn asks the renderer whether it takes a batch and sends the
// changes when it does. A renderer that answers with an error stops the session from a 0 ms
// timer (the notification is left first) and the user sees the code's message.
//
// User-interface thread only; Rhino calls Notify only from its top-level loop.
#pragma once

#include "rhinoSdk.h"

class Q7RhExporterBatch;

class Q7RhIdleHandler : public CRhinoIsIdle {
public:
    explicit Q7RhIdleHandler(const ON_UUID& plugInId);

    // The exporter to send for; null while idle-time sending is off.
    void setTarget(Q7RhExporterBatch* exporter) { target = exporter; }

    // Nothing leaves this into the host: a failure stops the session like an error code.
    void Notify(const CParameters& params) override;

private:
    Q7RhExporterBatch* target = nullptr;
};
