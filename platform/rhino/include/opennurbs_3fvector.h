// Single-precision vector in three dimensions (mesh vertex normals).
#pragma once

class ON_3fVector {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ON_3fVector() = default;
    ON_3fVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    double Length() const;
    // Scales to unit length in double precision; false (and unchanged) for a zero vector.
    bool Unitize();
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3fVector&) const = default;
};
