// The basic render material: diffuse, emission, transparency and reflectivity with their colours,
// an index of refraction and a glossiness.
#pragma once

#include "RhRdkMaterial.h"

// Each setter only stores its value, with no clamping or checks, so values outside the ranges
// given below are kept as set.
class CRhRdkBasicMaterial : public CRhRdkMaterial {
public:
    // This text names the kind in files and logs, so changing it changes what gets written.
    const wchar_t* TypeName() const override { return L"basic-material"; }

    ON_Color DiffuseColor() const { return m_diffuse; }
    void SetDiffuseColor(const ON_Color& color) { m_diffuse = color; }
    ON_Color EmissionColor() const { return m_emission; }
    void SetEmissionColor(const ON_Color& color) { m_emission = color; }
    // 0 opaque .. 1 fully transparent.
    double Transparency() const { return m_transparency; }
    // Stored as given; nothing keeps it within 0..1.
    void SetTransparency(double value) { m_transparency = value; }
    ON_Color TransparencyColor() const { return m_transparencyColor; }
    void SetTransparencyColor(const ON_Color& color) { m_transparencyColor = color; }
    double Reflectivity() const { return m_reflectivity; }
    void SetReflectivity(double value) { m_reflectivity = value; }
    ON_Color ReflectivityColor() const { return m_reflectivityColor; }
    void SetReflectivityColor(const ON_Color& color) { m_reflectivityColor = color; }
    double IOR() const { return m_ior; }
    void SetIOR(double value) { m_ior = value; }
    // 0 mirror-sharp reflections .. 1 fully blurred.
    double Glossiness() const { return m_glossiness; }
    void SetGlossiness(double value) { m_glossiness = value; }

    // The defaults let a caller pass only the target material, with no object.
    void ToOnMaterial(ON_Material& material, int textureGeneration = 1, int size = -1,
                      const CRhinoObject* object = nullptr) const override;
    bool SmellsLikeGem() const override;
    bool SmellsLikeGlass() const override;
    bool SmellsLikeMetal() const override;

private:
    // The defaults give a mid-grey, non-emitting, opaque, non-reflective material with
    // mirror-sharp glossiness.
    ON_Color m_diffuse = ON_Color(128, 128, 128);
    ON_Color m_emission = ON_Color(0, 0, 0);
    double m_transparency = 0.0;
    ON_Color m_transparencyColor = ON_Color(255, 255, 255);
    double m_reflectivity = 0.0;
    ON_Color m_reflectivityColor = ON_Color(255, 255, 255);
    // An index of 1.0 is that of a vacuum, so light passing through is not bent.
    double m_ior = 1.0;
    double m_glossiness = 0.0;
};
