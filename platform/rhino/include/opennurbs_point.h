// Points and vectors in three dimensions.
#pragma once

#include <cmath>

class ON_3dVector {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dVector() = default;
    ON_3dVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    ON_3dVector UnitVector() const
    {
        const double len = Length();
        return len > 0.0 ? ON_3dVector(x / len, y / len, z / len) : ON_3dVector();
    }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3dVector&) const = default;
};

class ON_3dPoint {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dPoint() = default;
    ON_3dPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3dPoint&) const = default;
};
