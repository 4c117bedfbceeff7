// The physically based render material.
#pragma once

#include "RhRdkMaterial.h"

class CRhRdkPhysicallyBasedMaterial : public CRhRdkMaterial {
public:
    const wchar_t* TypeName() const override { return L"physically-based-material"; }

    const ON_PhysicallyBasedMaterial& Settings() const { return m_settings; }
    ON_PhysicallyBasedMaterial& Settings() { return m_settings; }

    // Also fills the plain settings (diffuse = base colour, transparency = 1 - opacity, ...).
    void ToOnMaterial(ON_Material& material, int textureGeneration = 1, int size = -1,
                      const CRhinoObject* object = nullptr) const override;
    bool SmellsLikeGem() const override;
    bool SmellsLikeGlass() const override;
    bool SmellsLikeMetal() const override;

private:
    ON_PhysicallyBasedMaterial m_settings;
};
