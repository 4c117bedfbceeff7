/*
 * Checks centimetresPerModelUnit against a table of unit systems. Named units give their fixed
 * ratio, and a custom unit gives its metres per unit times 100. A custom size of zero or below
 * 1e-12, no unit, and an unset unit each give 100, the metre's ratio.
 */
#include "geometry/q7LengthUnit.h"

#include <gtest/gtest.h>

namespace {

// Builds a custom unit system whose unit is metersPerUnit metres long, so 2.5 gives 250
// centimetres per model unit.
ON_UnitSystem custom(double metersPerUnit)
{
    ON_UnitSystem units(ON::LengthUnitSystem::CustomUnits);
    units.SetCustomUnitSystem(metersPerUnit);
    return units;
}

TEST(LengthUnit, CentimetresPerModelUnit)
{
    using U = ON::LengthUnitSystem;
    const struct {
        const char* what;
        ON_UnitSystem units;
        float factor;
    } cases[] = {
        {"millimetres", ON_UnitSystem(U::Millimeters), 0.1f},
        {"metres", ON_UnitSystem(U::Meters), 100.0f},
        {"inches", ON_UnitSystem(U::Inches), 2.54f},
        {"kilometres", ON_UnitSystem(U::Kilometers), 100000.0f},
        {"custom 2.5 m", custom(2.5), 250.0f},
        {"custom 0", custom(0.0), 100.0f},
        {"custom below 1e-12", custom(-9e-13), 100.0f},
        {"no unit", ON_UnitSystem(U::None), 100.0f},
        {"unset", ON_UnitSystem(U::Unset), 100.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(centimetresPerModelUnit(c.units), c.factor) << c.what;
}

} // namespace
