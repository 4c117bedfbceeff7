// Base of the export handlers: each belongs to one model exporter and reaches the document, the
// session, the unit scale and the exporter's operations through it. Used by the exporter's
// thread only.
#pragma once

#include "RhRdkMaterial.h"
#include "export/q7RhinoExporterTf.h"
#include "rhinoSdk.h"

class Q7RhinoExportHandler {
public:
    // The exporter owns the handler; the pointer does not own it.
    explicit Q7RhinoExportHandler(Q7RhinoExporterTf::Q7RhinoExporterSub* owner) : exporter(owner) {}
    virtual ~Q7RhinoExportHandler() = default;
    Q7RhinoExportHandler(const Q7RhinoExportHandler&) = delete;
    Q7RhinoExportHandler& operator=(const Q7RhinoExportHandler&) = delete;

protected:
    Q7RhinoExporterTf::Q7RhinoExporterSub* exporter;
};
