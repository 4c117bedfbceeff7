// The physically based settings of a material: base colour, metallic and roughness workflow,
// opacity with its index of refraction, emission.
#pragma once

#include "opennurbs_4fcolor.h"

class ON_PhysicallyBasedMaterial {
public:
    ON_4fColor BaseColor() const { return m_baseColor; }
    void SetBaseColor(const ON_4fColor& color) { m_baseColor = color; }
    ON_4fColor Emission() const { return m_emission; }
    void SetEmission(const ON_4fColor& color) { m_emission = color; }

    // 1 opaque .. 0 fully transmissive.
    double Opacity() const { return m_opacity; }
    void SetOpacity(double value) { m_opacity = value; }
    // Index of refraction of the light that passes the transmissive part.
    double OpacityIOR() const { return m_opacityIor; }
    void SetOpacityIOR(double value) { m_opacityIor = value; }
    double Roughness() const { return m_roughness; }
    void SetRoughness(double value) { m_roughness = value; }
    double Metallic() const { return m_metallic; }
    void SetMetallic(double value) { m_metallic = value; }
    // Specular reflectance of dielectrics; 0.5 is the usual 4 %.
    double Specular() const { return m_specular; }
    void SetSpecular(double value) { m_specular = value; }

private:
    ON_4fColor m_baseColor{0.5f, 0.5f, 0.5f, 1.0f};
    ON_4fColor m_emission{0.0f, 0.0f, 0.0f, 1.0f};
    double m_opacity = 1.0;
    double m_opacityIor = 1.5;
    double m_roughness = 0.5;
    double m_metallic = 0.0;
    double m_specular = 0.5;
};
