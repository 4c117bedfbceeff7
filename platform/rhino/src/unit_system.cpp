/*
 * Stores a length unit and converts it to meters per unit, with custom units carrying their own
 * scale. Four shared constants cover meters, millimetres, none and unset.
 */
#include "opennurbs_unit_system.h"

const ON_UnitSystem ON_UnitSystem::Meters(ON::LengthUnitSystem::Meters);
const ON_UnitSystem ON_UnitSystem::Millimeters(ON::LengthUnitSystem::Millimeters);
const ON_UnitSystem ON_UnitSystem::None(ON::LengthUnitSystem::None);
const ON_UnitSystem ON_UnitSystem::Unset(ON::LengthUnitSystem::Unset);

ON_UnitSystem::ON_UnitSystem(ON::LengthUnitSystem unitSystem) { SetUnitSystem(unitSystem); }

void ON_UnitSystem::SetUnitSystem(ON::LengthUnitSystem unitSystem) { m_unitSystem = unitSystem; }

void ON_UnitSystem::SetCustomUnitSystem(double metersPerUnit)
{
    m_unitSystem = ON::LengthUnitSystem::CustomUnits;
    // The stored scale is read only while the unit is CustomUnits; other units ignore it.
    m_customMetersPerUnit = metersPerUnit;
}

double ON_UnitSystem::MetersPerUnit(double unsetReturnValue) const
{
    using U = ON::LengthUnitSystem;
    switch (m_unitSystem) {
    // None counts as meters, so unitless values pass through unscaled.
    case U::None: return 1.0;
    case U::Microns: return 1.0e-6;
    case U::Millimeters: return 1.0e-3;
    case U::Centimeters: return 1.0e-2;
    case U::Meters: return 1.0;
    case U::Kilometers: return 1.0e3;
    case U::Microinches: return 2.54e-8;
    case U::Mils: return 2.54e-5;
    case U::Inches: return 0.0254;
    case U::Feet: return 0.3048;
    case U::Yards: return 0.9144;
    case U::Miles: return 1609.344;
    case U::CustomUnits: return m_customMetersPerUnit;
    // Unset, and any value outside the listed cases, returns the caller's fallback.
    case U::Unset: return unsetReturnValue;
    }
    return unsetReturnValue;
}

bool ON_UnitSystem::operator==(const ON_UnitSystem& other) const
{
    if (m_unitSystem != other.m_unitSystem)
        return false;
    // The custom scale matters only for custom units, so two Meters systems compare equal whatever
    // scale they hold.
    return m_unitSystem != ON::LengthUnitSystem::CustomUnits || m_customMetersPerUnit == other.m_customMetersPerUnit;
}
