// One render mesh a scene walker reported during a bucket or block task, kept until the task has
// sent it.
#pragma once

#include "MaterialIdentifier.h"
#include "ON_MeshWrapper.h"
#include "opennurbs.h"

class CRhinoObject;

struct MeshEntry {
    const CRhinoObject* object = nullptr;
    ON_MeshWrapper mesh;
    MaterialIdentifier material;
    // The world transform the walker gave (block task), or the identity (bucket task).
    ON_Xform xform = ON_Xform::IdentityTransformation;
};
