// Single-precision point in three dimensions (mesh vertices).
#pragma once

// Stores three floats but measures in double: each difference is widened before squaring, so
// (0,0,0) to (3,4,0) gives DistanceToSquared 25. Index 0 gives x, 1 gives y, any other z.
class ON_3fPoint {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ON_3fPoint() = default;
    ON_3fPoint(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    double DistanceToSquared(const ON_3fPoint& p) const
    {
        const double dx = double(p.x) - x, dy = double(p.y) - y, dz = double(p.z) - z;
        return dx * dx + dy * dy + dz * dz;
    }
    double DistanceTo(const ON_3fPoint& p) const;

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3fPoint&) const = default;
};
