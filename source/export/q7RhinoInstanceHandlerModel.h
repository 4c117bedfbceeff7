// Block instances as models of their own: the definition's geometry in one node, moved so that
// the bottom centre of its box lies at the origin, and the transform that places the model in the
// world, from which the group index takes the model's translation, rotation and scale.
#pragma once

#include "export/q7RhinoInstanceHandlerImpl.h"

class Q7RhinoInstanceHandlerModel : public Q7RhinoInstanceHandlerImpl {
public:
    using Q7RhinoInstanceHandlerImpl::Q7RhinoInstanceHandlerImpl;

    void exportInstance(const CRhinoInstanceObject& instance) override;
    // The recorded placement, else the instance's own transform.
    ON_Xform instanceXform(const CRhinoInstanceObject& instance) override;
    // Shear-free: definition orientation and scale, bottom-centred, placed by Translation(v) × X.
    // Sheared: world-space geometry placed by a translation to its box's bottom centre.
    void exportInstanceNode(const CRhinoInstanceObject& instance) override;

    std::map<ON_UUID, ON_Xform> instancePlacements;
};
