// The document's default render material, for meshes without a material of their own.
#pragma once

#include "Q7RhinoMtlHelper.h"

class Q7RhinoMtlHelperTidelink : public Q7RhinoMtlHelper {
public:
    using Q7RhinoMtlHelper::Q7RhinoMtlHelper;

    // The render material that goes with the document's default material; null when the
    // document has none or that content is not a material.
    const CRhRdkMaterial* getDefaultMaterial() override;
};
