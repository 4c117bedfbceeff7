// The renderer works in centimetres: every length the plug-in sends is model units times this
// factor. The one rule for the whole plug-in (meshes, block references, lights, named views,
// camera and export). Pure function: any thread.
#pragma once

#include "opennurbs.h"

// Centimetres per model unit: metres per unit times 100. A unit system without a usable size
// (|metres per unit| < 1e-12, such as a custom unit of 0) is taken as metres: 100.
float centimetresPerModelUnit(const ON_UnitSystem& units);
