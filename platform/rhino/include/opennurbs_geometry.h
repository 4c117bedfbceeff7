// Base of geometric openNURBS objects.
#pragma once

#include "opennurbs_bounding_box.h"
#include "opennurbs_object.h"
#include "opennurbs_xform.h"

class ON_Geometry : public ON_Object {
public:
    // World box of the geometry; empty when it has none.
    virtual ON_BoundingBox BoundingBox() const = 0;
    // Applies the transform in place; false when the geometry cannot be transformed by it.
    virtual bool Transform(const ON_Xform& xform) = 0;
};
