/*
 * Base answers: no default material, and a defaulted virtual destructor.
 */
#include "Q7RhinoMtlHelper.h"

Q7RhinoMtlHelper::~Q7RhinoMtlHelper() = default;

const CRhRdkMaterial* Q7RhinoMtlHelper::getDefaultMaterial() { return nullptr; }
