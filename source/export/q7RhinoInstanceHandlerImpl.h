// Block instances of a merged model: the first instance of a definition becomes a full node in
// world coordinates and a template; a later instance whose transform relative to a template is
// free of shear becomes a duplicate of it.
#pragma once

#include "export/q7RhinoInstanceHandler.h"

class Q7RhinoInstanceHandlerImpl : public Q7RhinoInstanceHandler {
public:
    using Q7RhinoInstanceHandler::Q7RhinoInstanceHandler;

    // Deletes the auxiliary definition nodes and forgets every template.
    void endExport() override;
    // A bottom-centred node of the definition's geometry, kept as a template unless a member
    // takes its material from the instance.
    void exportInstanceDefinition(const CRhinoInstanceDefinition& definition) override;
    void exportInstance(const CRhinoInstanceObject& instance) override;
    // A full node of the instance's meshes in world coordinates.
    virtual void exportInstanceNode(const CRhinoInstanceObject& instance);
};

// Node ids of the export: the host's 36-character GUID text.
std::wstring exportNodeId(const ON_UUID& id);
