// Points and vectors in three dimensions.
#pragma once

#include <cmath>

#include "opennurbs_3fpoint.h"
#include "opennurbs_3fvector.h"

class ON_Xform;

class ON_3dVector {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dVector() = default;
    ON_3dVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ON_3dVector(const ON_3fVector& v) : x(v.x), y(v.y), z(v.z) {}

    static const ON_3dVector ZeroVector;
    static const ON_3dVector XAxis;
    static const ON_3dVector YAxis;
    static const ON_3dVector ZAxis;

    double Length() const;
    double LengthSquared() const { return x * x + y * y + z * z; }
    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    // Length within ON_SQRT_EPSILON of 1.
    bool IsUnitVector() const;
    // Scales to unit length; false (and unchanged) when the vector is zero or not finite.
    bool Unitize();
    // The vector scaled to unit length, or the zero vector when that is impossible.
    ON_3dVector UnitVector() const;
    void Reverse() { x = -x, y = -y, z = -z; }
    // Applies the linear part of the transform (translation ignored).
    void Transform(const ON_Xform& xform);

    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3dVector&) const = default;

    ON_3dVector operator-() const { return {-x, -y, -z}; }
    ON_3dVector& operator+=(const ON_3dVector& v) { return x += v.x, y += v.y, z += v.z, *this; }
    ON_3dVector& operator-=(const ON_3dVector& v) { return x -= v.x, y -= v.y, z -= v.z, *this; }
    ON_3dVector& operator*=(double s) { return x *= s, y *= s, z *= s, *this; }
    ON_3dVector& operator/=(double s) { return *this *= 1.0 / s; }
    friend ON_3dVector operator+(ON_3dVector a, const ON_3dVector& b) { return a += b; }
    friend ON_3dVector operator-(ON_3dVector a, const ON_3dVector& b) { return a -= b; }
    friend ON_3dVector operator*(ON_3dVector a, double s) { return a *= s; }
    friend ON_3dVector operator*(double s, ON_3dVector a) { return a *= s; }
    friend ON_3dVector operator/(ON_3dVector a, double s) { return a /= s; }
};

class ON_3dPoint {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dPoint() = default;
    ON_3dPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ON_3dPoint(const ON_3fPoint& p) : x(p.x), y(p.y), z(p.z) {}
    explicit ON_3dPoint(const ON_3dVector& v) : x(v.x), y(v.y), z(v.z) {}

    static const ON_3dPoint Origin;

    bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    double DistanceTo(const ON_3dPoint& p) const;
    double DistanceToSquared(const ON_3dPoint& p) const
    {
        const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
        return dx * dx + dy * dy + dz * dz;
    }
    // Transforms in place as a column vector (x, y, z, 1), dividing by the resulting w
    // when the transform is projective.
    void Transform(const ON_Xform& xform);

    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const ON_3dPoint&) const = default;

    ON_3dPoint& operator+=(const ON_3dVector& v) { return x += v.x, y += v.y, z += v.z, *this; }
    ON_3dPoint& operator-=(const ON_3dVector& v) { return x -= v.x, y -= v.y, z -= v.z, *this; }
    ON_3dPoint& operator*=(double s) { return x *= s, y *= s, z *= s, *this; }
    ON_3dPoint& operator/=(double s) { return *this *= 1.0 / s; }
    friend ON_3dPoint operator+(ON_3dPoint p, const ON_3dVector& v) { return p += v; }
    friend ON_3dPoint operator-(ON_3dPoint p, const ON_3dVector& v) { return p -= v; }
    friend ON_3dVector operator-(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    // Sums and scaled points, for averages and affine combinations.
    friend ON_3dPoint operator+(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend ON_3dPoint operator*(ON_3dPoint p, double s) { return p *= s; }
    friend ON_3dPoint operator*(double s, ON_3dPoint p) { return p *= s; }
    friend ON_3dPoint operator/(ON_3dPoint p, double s) { return p /= s; }
};

inline double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// True when the three vectors are non-zero, finite and mutually orthogonal: the cosine of the
// angle between any two is at most ON_SQRT_EPSILON. Handedness and lengths do not matter.
bool ON_IsOrthogonalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);
