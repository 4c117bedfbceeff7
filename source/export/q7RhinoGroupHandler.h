// Turns a Rhino group into one node holding the render meshes of its visible members.
#pragma once

#include <vector>

#include "export/q7RhinoExportHandler.h"

class Q7RhinoGroupHandler : public Q7RhinoExportHandler {
public:
    using Q7RhinoExportHandler::Q7RhinoExportHandler;

    virtual int topGroup(const CRhinoObject& object);
    // Sends nothing when no member is visible.
    virtual void exportGroup(const CRhinoGroup& group);
};

// The members of the group that the export shows, in member order.
std::vector<const CRhinoObject*> visibleGroupMembers(const CRhinoGroup& group);
