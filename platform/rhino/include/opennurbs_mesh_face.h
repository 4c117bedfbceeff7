// A mesh face: four vertex indices; a triangle repeats its third index (vi[2] == vi[3]).
#pragma once

class ON_MeshFace {
public:
    int vi[4] = {0, 0, 0, 0};

    bool IsTriangle() const { return vi[2] == vi[3]; }
    bool IsQuad() const { return vi[2] != vi[3]; }
    // Every index in 0..vertexCount-1 and the corners distinct (three for a triangle, four for a quad).
    bool IsValid(int vertexCount) const;

    bool operator==(const ON_MeshFace&) const = default;
};
