// The settings of a display mode (Wireframe, Shaded, Rendered, ...): how a view draws the model.
// A plain copyable record.
#pragma once

#include "opennurbs.h"

class CDisplayPipelineAttributes {
public:
    // The display mode the settings belong to and its name.
    ON_UUID Id() const { return m_id; }
    const ON_wString& EnglishName() const { return m_name; }
    // Class id of the display pipeline that draws this mode (argument of CreateDisplayPipeline).
    const ON_UUID& Pipeline() const { return m_pipeline; }

    // Shade the meshes; off draws the background only.
    bool m_bShadeSurface = true;
    // Colour meshes with their render materials' colours; off uses m_ObjectColor for all.
    bool m_bUseObjectMaterial = true;
    // Interpolate the lighting over triangles from the vertex normals; off lights each triangle
    // with its own normal.
    bool m_bSmoothShading = true;
    // Lines and points are not part of this host's drawing; the switches are kept for the modes.
    bool m_bShowCurves = true;
    bool m_bShowPoints = true;
    bool m_bShowGrid = true;
    // Samples per pixel, rounded down to a square number: 1, 4 (2 x 2), 9, 16; less than 1 is 1.
    int m_nAntiAliasing = 1;
    ON_Color m_SolidColor = ON_Color(200, 200, 200);
    ON_Color m_ObjectColor = ON_Color(180, 180, 180);

    CDisplayPipelineAttributes() = default;
    CDisplayPipelineAttributes(const ON_UUID& id, const wchar_t* englishName, const ON_UUID& pipeline)
        : m_id(id), m_name(englishName), m_pipeline(pipeline)
    {
    }

private:
    ON_UUID m_id = ON_nil_uuid;
    ON_wString m_name;
    ON_UUID m_pipeline = ON_nil_uuid;
};
