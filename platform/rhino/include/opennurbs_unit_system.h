// A length unit: one of the named units, a custom unit with its metres per unit, no unit
// ("None", lengths taken as metres), or unset.
#pragma once

#include "opennurbs_defines.h"

class ON_UnitSystem {
public:
    // Metres.
    ON_UnitSystem() = default;
    explicit ON_UnitSystem(ON::LengthUnitSystem unitSystem);

    static const ON_UnitSystem Meters;
    static const ON_UnitSystem Millimeters;
    static const ON_UnitSystem None;
    static const ON_UnitSystem Unset;

    ON::LengthUnitSystem UnitSystem() const { return m_unitSystem; }
    // A custom unit keeps the metres per unit it had (1 until one is set).
    void SetUnitSystem(ON::LengthUnitSystem unitSystem);
    // Any value is kept, including 0 and negative ones: the host passes on what the model says.
    void SetCustomUnitSystem(double metersPerUnit);

    bool IsSet() const { return m_unitSystem != ON::LengthUnitSystem::Unset; }

    // Metres per unit; 1 for None and for an unset unit system.
    double MetersPerUnit() const { return MetersPerUnit(1.0); }
    // Metres per unit; unsetReturnValue when the unit system is unset.
    double MetersPerUnit(double unsetReturnValue) const;

    bool operator==(const ON_UnitSystem& other) const;

private:
    ON::LengthUnitSystem m_unitSystem = ON::LengthUnitSystem::Meters;
    double m_customMetersPerUnit = 1.0;
};
