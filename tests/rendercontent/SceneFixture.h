// A small document for the render tests: a box mesh at the origin with a render material, and a
// perspective view looking at it.
#pragma once

#include <memory>

#include "RhRdkBasicMaterial.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkView.h"

// Builds the render tests' document from three pieces. boxMesh makes a cube of half-width size
// whose eight corners take each coordinate's sign from one bit of the corner index. viewportOf
// aims a perspective camera at the origin with z up. BoxScene's constructor ties them together: it
// gives a basic material to the render content, adds that material's table copy, adds a layer,
// adds the mesh object pointing at the copy, and adds a view that it makes active.
inline ON_Mesh boxMesh(double size)
{
    ON_Mesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.SetVertex(i, ON_3dPoint(i & 1 ? size : -size, i & 2 ? size : -size, i & 4 ? size : -size));
    // Face 0 uses the corners with bit 4 clear (z = -size) and face 1 those with it set; the next
    // two pairs split on bit 2 (y) and on bit 1 (x) in the same way.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f)
        mesh.SetQuad(f, quads[f][0], quads[f][1], quads[f][2], quads[f][3]);
    return mesh;
}

inline ON_Viewport viewportOf(const ON_3dPoint& camera, int width, int height)
{
    ON_Viewport vp;
    vp.SetCameraLocation(camera);
    vp.SetCameraDirection(ON_3dPoint(0, 0, 0) - camera);
    vp.SetCameraUp(ON_3dVector(0, 0, 1));
    // With the near plane at 0.1 and a half height of 0.05, the vertical half angle is atan(0.5),
    // about 26.6 degrees; the half width follows the pixel aspect, so 400 by 300 gives 0.0667.
    const double halfHeight = 0.05, halfWidth = halfHeight * width / height;
    vp.SetFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, 0.1, 1000.0);
    // The screen port matches the frustum's aspect, so pixels come out square.
    vp.SetScreenPort(0, width, 0, height);
    return vp;
}

struct BoxScene {
    CRhinoDoc doc;
    rhinohost::DocumentEditor editor{doc};
    CRhinoView* view = nullptr;

    explicit BoxScene(int width = 400, int height = 300, ON_Color color = ON_Color(220, 20, 20))
    {
        auto material = std::make_shared<CRhRdkBasicMaterial>();
        material->SetInstanceName(L"Red/Paint");
        material->SetDiffuseColor(color);
        // The render content gets the material first; the table only gets a copy converted by
        // ToOnMaterial, and the object refers to that copy by its table index.
        rhinohost::RenderContentAccess::attachMaterial(doc, material);
        ON_Material table;
        material->ToOnMaterial(table);
        const int index = editor.addMaterial(table);

        ON_Layer layer;
        layer.SetName(L"Default");
        const int layerIndex = editor.addLayer(layer);
        ON_3dmObjectAttributes attributes;
        attributes.m_layer_index = layerIndex;
        // With material_from_object the object's own m_material_index is used, not the layer's
        // material.
        attributes.SetMaterialSource(ON::material_from_object);
        attributes.m_material_index = index;
        editor.addObject(std::make_unique<CRhinoMeshObject>(boxMesh(1.0)), attributes);
        // The camera sits about 11.2 units from the box (the square root of 36 + 64 + 25). The
        // pointer refers to the view that the editor added.
        view = &editor.addView(L"Perspective", viewportOf(ON_3dPoint(6, -8, 5), width, height));
        editor.setActiveView(view);
    }
};
