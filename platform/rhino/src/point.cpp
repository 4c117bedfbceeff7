/*
 * Defines the shared axis and origin constants, along with length, unitizing, transform, distance
 * and orthogonality helpers for double and float points and vectors. Float vectors convert to
 * double and reuse the double length and unitizing code.
 */
#include "opennurbs_point.h"

#include "opennurbs_defines.h"
#include "opennurbs_xform.h"

const ON_3dVector ON_3dVector::ZeroVector(0.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::XAxis(1.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::YAxis(0.0, 1.0, 0.0);
const ON_3dVector ON_3dVector::ZAxis(0.0, 0.0, 1.0);
const ON_3dPoint ON_3dPoint::Origin(0.0, 0.0, 0.0);

// std::hypot avoids overflow and underflow in the squared terms, so very large or very tiny
// components still give a finite length.
double ON_3dVector::Length() const { return std::hypot(x, y, z); }

bool ON_3dVector::IsUnitVector() const { return IsValid() && std::fabs(Length() - 1.0) <= ON_SQRT_EPSILON; }

bool ON_3dVector::Unitize()
{
    const double len = Length();
    // The negated test also rejects NaN. A zero, NaN or infinite length leaves the vector
    // unchanged and returns false. For (3, 4, 0) the length is 5 and the result is (0.6, 0.8, 0).
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    x /= len, y /= len, z /= len;
    return true;
}

ON_3dVector ON_3dVector::UnitVector() const
{
    ON_3dVector v = *this;
    // A vector that cannot be unitized yields ZeroVector, which callers detect with IsZero.
    return v.Unitize() ? v : ZeroVector;
}

void ON_3dVector::Transform(const ON_Xform& xform) { *this = xform * *this; }

double ON_3dPoint::DistanceTo(const ON_3dPoint& p) const { return (p - *this).Length(); }

void ON_3dPoint::Transform(const ON_Xform& xform) { *this = xform * *this; }

double ON_3fPoint::DistanceTo(const ON_3fPoint& p) const { return std::sqrt(DistanceToSquared(p)); }

double ON_3fVector::Length() const { return std::hypot(double(x), double(y), double(z)); }

bool ON_3fVector::Unitize()
{
    ON_3dVector v(*this);
    if (!v.Unitize())
        return false;
    x = float(v.x), y = float(v.y), z = float(v.z);
    return true;
}

bool ON_IsOrthogonalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    const ON_3dVector x = X.UnitVector(), y = Y.UnitVector(), z = Z.UnitVector();
    // A zero here means that input had no usable length. Otherwise each pair of unit vectors must
    // have a dot product within ON_SQRT_EPSILON of zero.
    if (x.IsZero() || y.IsZero() || z.IsZero())
        return false;
    return std::fabs(ON_DotProduct(x, y)) <= ON_SQRT_EPSILON && std::fabs(ON_DotProduct(y, z)) <= ON_SQRT_EPSILON &&
           std::fabs(ON_DotProduct(z, x)) <= ON_SQRT_EPSILON;
}
