// The attributes of a Rhino object.
#pragma once

#include "opennurbs_3dm_attributes.h"

class CRhinoObjectAttributes : public ON_3dmObjectAttributes {
public:
    CRhinoObjectAttributes() = default;
    CRhinoObjectAttributes(const ON_3dmObjectAttributes& attributes) : ON_3dmObjectAttributes(attributes) {}
};
