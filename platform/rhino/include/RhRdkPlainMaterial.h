// A render material of a kind the host knows only through its material-table form, such as a
// material of another renderer.
#pragma once

#include "RhRdkMaterial.h"

class CRhRdkPlainMaterial : public CRhRdkMaterial {
public:
    const wchar_t* TypeName() const override { return L"plain-material"; }

    const ON_Material& Material() const { return m_material; }
    void SetMaterial(const ON_Material& material) { m_material = material; }

    // The material as it is, with the textures of the texture slots appended.
    void ToOnMaterial(ON_Material& material, int textureGeneration = 1, int size = -1,
                      const CRhinoObject* object = nullptr) const override;
    bool SmellsLikeGem() const override;
    bool SmellsLikeGlass() const override;
    bool SmellsLikeMetal() const override;

private:
    ON_Material m_material;
};
