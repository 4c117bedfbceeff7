// Single-precision point in two dimensions (mesh texture coordinates).
#pragma once

class ON_2fPoint {
public:
    float x = 0.0f, y = 0.0f;

    ON_2fPoint() = default;
    ON_2fPoint(float x_, float y_) : x(x_), y(y_) {}

    float operator[](int i) const { return i == 0 ? x : y; }
    float& operator[](int i) { return i == 0 ? x : y; }
    bool operator==(const ON_2fPoint&) const = default;
};
