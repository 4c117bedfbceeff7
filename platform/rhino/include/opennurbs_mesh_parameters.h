// Settings that control how meshes are made from surfaces.
#pragma once

class ON_MeshParameters {
public:
    static const ON_MeshParameters DefaultMesh;
    static const ON_MeshParameters FastRenderMesh;
    static const ON_MeshParameters QualityRenderMesh;

    // Largest distance between the surface and its mesh, relative to the object's size.
    double m_relative_tolerance = 0.0;
    // Grid quads per surface at least.
    int m_grid_min_count = 0;
    double m_max_edge_length = 0.0;
    double m_min_edge_length = 0.0001;
    bool m_refine = true;

    bool operator==(const ON_MeshParameters&) const = default;
};
