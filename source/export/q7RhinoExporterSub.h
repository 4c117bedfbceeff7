// One packaged model: an exporter with its own Q7Plugin session, the box of everything exported
// into it, and the model's files. Used by one thread at a time (its task, or its node's chain).
#pragma once

#include <string>

#include "export/q7RhinoExporterImpl.h"
#include "export/q7RhinoExporterTf.h"

class Q7RhinoExporterTf::Q7RhinoExporterSub : public Q7RhinoExporterImpl {
public:
    // Opens the session; textures go to modelDir/"textures". Nothing is created on disk here.
    Q7RhinoExporterSub(CRhinoDoc* doc, const std::wstring& modelDir);
    // Closes the session, then releases the handlers.
    ~Q7RhinoExporterSub() override;

    // These grow the box first.
    void exportObject(const CRhinoObject& object) override;
    void exportInstance(const CRhinoInstanceObject& instance) override;
    void exportGroup(const CRhinoGroup& group) override;

    // Centimetres per model unit.
    float unitScaleToCm() const { return unitScale; }
    // After ExportEnd: "info.json", "1.q7Mesh" and "q7material.xml" in folder. Throws
    // std::runtime_error naming the folder and the file that could not be written.
    void writeModelFiles(const std::wstring& folder, const ON_UUID& productId);

    ON_BoundingBox box;

private:
    float unitScale;
};
