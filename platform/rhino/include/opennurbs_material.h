// A material-table record: colours and the scalar settings of Rhino's plain material.
#pragma once

#include "opennurbs_color.h"
#include "opennurbs_model_component.h"

class ON_Material : public ON_ModelComponent {
public:
    ON_Color Diffuse() const { return m_diffuse; }
    void SetDiffuse(const ON_Color& color) { m_diffuse = color; }
    ON_Color Emission() const { return m_emission; }
    void SetEmission(const ON_Color& color) { m_emission = color; }

    // 0 opaque .. 1 fully transparent.
    double Transparency() const { return m_transparency; }
    void SetTransparency(double value) { m_transparency = value; }
    // 0 .. 1.
    double Reflectivity() const { return m_reflectivity; }
    void SetReflectivity(double value) { m_reflectivity = value; }

private:
    ON_Color m_diffuse = ON_Color(128, 128, 128);
    ON_Color m_emission = ON_Color(0, 0, 0);
    double m_transparency = 0.0;
    double m_reflectivity = 0.0;
};
