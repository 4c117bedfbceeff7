// Times the view capture (the Rendered mode's rasterizer and the PNG) on a model of at least a
// million triangles: a grid of spheres, or a model file given with --model.
//
//   q7bench-capture [--model FILE] [--out FILE.png] [--runs N] [--spheres-per-side N]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ImportCommand.h"
#include "ImportContext.h"
#include "ModelImporter.h"
#include "geometry/q7ViewSnapshot.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkObjectIterator.h"
#include "winSim.h"

namespace {

// A UV sphere of radius r at c: 2 * rings * segments triangles.
ON_Mesh sphere(const ON_3dPoint& c, double r, int rings, int segments)
{
    // Vertices go ring by ring from the +z pole (theta 0) to the -z pole, segments + 1 to a ring,
    // so the seam and the poles repeat. With 32 rings and 64 segments that makes 33 * 65 = 2145
    // vertices.
    ON_Mesh mesh;
    int v = 0;
    for (int i = 0; i <= rings; ++i) {
        const double theta = ON_PI * i / rings;
        for (int j = 0; j <= segments; ++j) {
            const double phi = 2.0 * ON_PI * j / segments;
            const ON_3dVector n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            // n is a unit vector, so it serves as the normal and, scaled by r, as the offset from
            // c.
            mesh.SetVertex(v, c + n * r);
            mesh.SetVertexNormal(v++, n);
        }
    }
    int f = 0;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // b is the vertex one ring on from a. Each quad gives two triangles, so the default
            // sphere has 2 * 32 * 64 = 4096.
            const int a = i * (segments + 1) + j, b = a + segments + 1;
            mesh.SetTriangle(f++, a, b, a + 1);
            mesh.SetTriangle(f++, a + 1, b, b + 1);
        }
    return mesh;
}

int triangleCount(CRhinoDoc& doc)
{
    int count = 0;
    CRhinoObjectIterator it(doc);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
        ON_SimpleArray<const ON_Mesh*> meshes;
        object->GetMeshes(ON::render_mesh, meshes);
        for (const ON_Mesh* mesh : meshes)
            count += mesh->TriangleCount() + 2 * mesh->QuadCount();
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    winsim::setUiThread();
    std::string model, out = "q7bench-capture.png";
    int runs = 5, perSide = 16;
    // Arguments are read in name-value pairs. An unknown name skips its value, and a lone last
    // argument is ignored. A non-number for --runs or --spheres-per-side gives 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--model"))
            model = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--spheres-per-side"))
            perSide = std::max(1, std::atoi(argv[i + 1]));
    }

    CRhinoDoc* doc = nullptr;
    std::unique_ptr<CRhinoDoc> own;
    if (!model.empty()) {
        // An imported document is not owned here, so own stays empty.
        doc = rhinoimport::importAsActiveDocument(rhinoimport::widePath(model));
        if (!doc)
            return 1;
    } else {
        // 16 x 16 spheres of 4096 triangles each: 1,048,576 triangles.
        own = std::make_unique<CRhinoDoc>();
        doc = own.get();
        rhinohost::DocumentEditor editor(*doc);
        ON_Layer layer;
        layer.SetName(L"Spheres");
        ON_3dmObjectAttributes attributes;
        attributes.m_layer_index = editor.addLayer(layer);
        for (int x = 0; x < perSide; ++x)
            for (int y = 0; y < perSide; ++y)
                editor.addObject(std::make_unique<CRhinoMeshObject>(sphere(ON_3dPoint(x * 2.5, y * 2.5, 0.0), 1.0, 32, 64)),
                                 attributes);
        // Sphere centres run from 0 to (perSide - 1) * 2.5. For 16 a side, middle is 18.75 and
        // extent is 40, so the camera sits at (-21.25, -21.25, 40) and looks along (40, 40, -40)
        // at (18.75, 18.75, 0).
        const double middle = (perSide - 1) * 1.25, extent = perSide * 2.5;
        ON_Viewport vp;
        vp.SetCameraLocation(ON_3dPoint(middle - extent, middle - extent, extent));
        vp.SetCameraDirection(ON_3dVector(extent, extent, -extent));
        vp.SetCameraUp(ON_3dVector(0.0, 0.0, 1.0));
        // The 0.08 by 0.06 window at the near plane matches the 4:3 shape of the 800 by 600 screen
        // port. The far plane sits at 10 * extent, which is 400 for 16 a side.
        vp.SetFrustum(-0.04, 0.04, -0.03, 0.03, 0.1, 10.0 * extent);
        vp.SetScreenPort(0, 800, 0, 600);
        editor.setActiveView(&editor.addView(L"Perspective", vp));
    }

    const int triangles = triangleCount(*doc);
    double best = 1e30, total = 0.0;
    // Each run overwrites the same PNG. best keeps the fastest run, and total / runs gives the
    // mean.
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!captureViewSnapshot(doc->ActiveView(), rhinoimport::widePath(out))) {
            std::fprintf(stderr, "capture failed\n");
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
    }
    std::printf("capture of %d triangles (800 x 600 view, 4 samples per pixel): best %.1f ms, mean %.1f ms over %d runs\n",
                triangles, best * 1e3, total / runs * 1e3, runs);
    return 0;
}
