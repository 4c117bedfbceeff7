// The software rasterizer behind the display pipeline: triangles of meshes into a colour and a
// depth buffer, lit by a directional light with a fixed ambient part. Back faces are drawn too.
#pragma once

#include <cstdint>
#include <vector>

#include "opennurbs.h"
#include "rhinoSdkDib.h"

namespace rhinodisplay {

class Rasterizer {
public:
    // worldToClip takes world points to clip coordinates (the viewport's world_cs -> clip_cs);
    // lightDirection is the direction the light travels, in world coordinates.
    Rasterizer(int width, int height, const ON_Xform& worldToClip, const ON_3dVector& lightDirection,
               bool smoothShading, const ON_Color& background);

    // Draws the mesh placed by xform in one colour. Faces with indices outside the mesh are
    // skipped; triangles reaching behind the camera's near plane are left out.
    void drawMesh(const ON_Mesh& mesh, const ON_Xform& xform, const ON_Color& color);

    // The picture, averaged down by samplesPerSide in each direction.
    void resolve(CRhinoDib& dib, int samplesPerSide) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    struct ScreenVertex {
        float x, y, z;
        float light;
        bool usable;
    };
    void drawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const float rgb[3]);

    int m_width;
    int m_height;
    ON_Xform m_worldToClip;
    ON_3dVector m_light;
    bool m_smooth;
    std::vector<float> m_depth;
    std::vector<float> m_color;  // r, g, b in 0..255 per sample
    std::vector<ScreenVertex> m_vertices;
};

} // namespace rhinodisplay
