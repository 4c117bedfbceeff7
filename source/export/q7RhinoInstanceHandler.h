// Decides how block instances become renderer nodes. Only a base: live handlers are
// Q7RhinoInstanceHandlerImpl (merged models) and Q7RhinoInstanceHandlerModel (one model per
// instance).
#pragma once

#include <map>

#include "export/q7RhinoExportHandler.h"

class Q7RhinoInstanceHandler : public Q7RhinoExportHandler {
public:
    // Node nodeId holds geometry G such that templateXform × G is the definition's geometry in
    // definition coordinates: an instance with transform X is shown by a duplicate of nodeId
    // transformed by X × templateXform.
    struct Template {
        ON_Xform templateXform;
        ON_UUID nodeId;
    };

    using Q7RhinoExportHandler::Q7RhinoExportHandler;

    // Right after ExportStart and right before ExportEnd of the model's session.
    virtual void beginExport() {}
    virtual void endExport() {}
    virtual void exportInstanceDefinition(const CRhinoInstanceDefinition& definition);
    virtual void exportInstance(const CRhinoInstanceObject& instance);
    // Where the model of the instance lies in the world.
    virtual ON_Xform instanceXform(const CRhinoInstanceObject& instance);

    // By definition id; entries of one definition keep their insertion order.
    std::multimap<ON_UUID, Template> instanceTemplates;
};
