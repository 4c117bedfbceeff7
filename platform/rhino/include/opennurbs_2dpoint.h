// Double-precision point in two dimensions (surface parameters).
#pragma once

// Holds two doubles; index 0 gives x and every other index gives y.
class ON_2dPoint {
public:
    double x = 0.0, y = 0.0;

    ON_2dPoint() = default;
    ON_2dPoint(double x_, double y_) : x(x_), y(y_) {}

    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }
    bool operator==(const ON_2dPoint&) const = default;
};
