/*
 * Checks ON_UnitSystem's metres per unit for built-in, custom, none and unset systems, both with
 * and without a value to return for unset. It also checks IsSet and equality of custom systems,
 * which depends on the scale.
 */
#include "opennurbs_unit_system.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ON_UnitSystem, MetersPerUnitWithAndWithoutAnUnsetValue)
{
    using U = ON::LengthUnitSystem;
    struct Case {
        const char* name;
        ON_UnitSystem units;
        double plain;
        double withNaN;  // NaN expected where the unset value comes back
    };
    ON_UnitSystem customZero, customHalf;
    // A custom scale of 0 is kept as it is, not replaced by 1.
    customZero.SetCustomUnitSystem(0.0);
    customHalf.SetCustomUnitSystem(0.5);
    const Case cases[] = {
        {"default is metres", ON_UnitSystem(), 1.0, 1.0},
        {"millimetres", ON_UnitSystem(U::Millimeters), 0.001, 0.001},
        {"centimetres", ON_UnitSystem(U::Centimeters), 0.01, 0.01},
        {"inches", ON_UnitSystem(U::Inches), 0.0254, 0.0254},
        {"feet", ON_UnitSystem(U::Feet), 0.3048, 0.3048},
        {"none counts as metres", ON_UnitSystem::None, 1.0, 1.0},
        {"custom 0.5", customHalf, 0.5, 0.5},
        {"custom 0 stays 0", customZero, 0.0, 0.0},
        {"unset", ON_UnitSystem::Unset, 1.0, NAN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.units.MetersPerUnit(), c.plain) << c.name;
        const double v = c.units.MetersPerUnit(ON_DBL_QNAN);
        // NaN never compares equal, so the unset case is tested with isnan.
        if (std::isnan(c.withNaN))
            EXPECT_TRUE(std::isnan(v)) << c.name;
        else
            EXPECT_EQ(v, c.withNaN) << c.name;
    }
    EXPECT_FALSE(ON_UnitSystem::Unset.IsSet());
    // None counts as set, although it measures like metres.
    EXPECT_TRUE(ON_UnitSystem::None.IsSet());
}

TEST(ON_UnitSystem, ACustomUnitIsEqualOnlyWithTheSameScale)
{
    ON_UnitSystem a, b;
    a.SetCustomUnitSystem(0.5);
    b.SetCustomUnitSystem(0.25);
    // Two custom systems differ only by scale here, and that is enough to make them unequal.
    EXPECT_FALSE(a == b);
    b.SetCustomUnitSystem(0.5);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(ON_UnitSystem(ON::LengthUnitSystem::Meters) == ON_UnitSystem::Meters);
}
