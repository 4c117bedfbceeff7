/*
 * Converts metres per model unit to centimetres, taking an unusable unit size as metres.
 */
#include "q7LengthUnit.h"

#include <cmath>

float centimetresPerModelUnit(const ON_UnitSystem& units)
{
    const double metersPerUnit = units.MetersPerUnit();
    if (std::fabs(metersPerUnit) < 1e-12)
        return 100.0f;
    return static_cast<float>(metersPerUnit * 100.0);
}
