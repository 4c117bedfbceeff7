// A material of a document's material table.
#pragma once

#include "opennurbs.h"
#include "opennurbs_material.h"

class CRhinoMaterial : public ON_Material {
public:
    CRhinoMaterial() = default;
    CRhinoMaterial(const ON_Material& material) : ON_Material(material) {}
};
