/*
 * Implements ON_Xform, a 4x4 matrix applied to column vectors: a point maps to M·p, column 3 holds
 * the translation, and the bottom row gives the homogeneous w. Builders such as scaling about a
 * point are products of simpler matrices, applied right to left. Point products divide by w, while
 * vector products use only the upper 3x3 part. Inversion uses Gauss-Jordan elimination, the
 * similarity test uses the Gram matrix of the linear part, and the normal transform uses the
 * cofactor matrix.
 */
#include "opennurbs_xform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "opennurbs_defines.h"

namespace {

void setIdentity(double m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

double det3(const double a[3][3])
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

} // namespace

const ON_Xform ON_Xform::IdentityTransformation;
// Clears all sixteen entries, including [3][3], which every constructor sets to 1.
const ON_Xform ON_Xform::ZeroTransformation = [] {
    ON_Xform x;
    std::memset(x.m_xform, 0, sizeof x.m_xform);
    return x;
}();

ON_Xform::ON_Xform() { setIdentity(m_xform); }

// Scales the three axes by d and keeps w at 1. With d = 0 every point therefore maps to the
// origin, and the result is not ZeroTransformation.
ON_Xform::ON_Xform(double d)
{
    setIdentity(m_xform);
    m_xform[0][0] = m_xform[1][1] = m_xform[2][2] = d;
}

ON_Xform::ON_Xform(const double m[4][4]) { std::memcpy(m_xform, m, sizeof m_xform); }

ON_Xform ON_Xform::TranslationTransformation(const ON_3dVector& delta)
{
    return TranslationTransformation(delta.x, delta.y, delta.z);
}

ON_Xform ON_Xform::TranslationTransformation(double dx, double dy, double dz)
{
    ON_Xform x;
    x.m_xform[0][3] = dx, x.m_xform[1][3] = dy, x.m_xform[2][3] = dz;
    return x;
}

ON_Xform ON_Xform::DiagonalTransformation(double d) { return ON_Xform(d); }

ON_Xform ON_Xform::DiagonalTransformation(double dx, double dy, double dz)
{
    ON_Xform x;
    x.m_xform[0][0] = dx, x.m_xform[1][1] = dy, x.m_xform[2][2] = dz;
    return x;
}

ON_Xform ON_Xform::DiagonalTransformation(const ON_3dVector& d) { return DiagonalTransformation(d.x, d.y, d.z); }

ON_Xform ON_Xform::ScaleTransformation(const ON_3dPoint& fixedPoint, double scale)
{
    return ScaleTransformation(fixedPoint, scale, scale, scale);
}

ON_Xform ON_Xform::ScaleTransformation(const ON_3dPoint& fixedPoint, double sx, double sy, double sz)
{
    const ON_3dVector c = fixedPoint - ON_3dPoint::Origin;
    // The rightmost factor runs first: move the fixed point to the origin, scale, then move back.
    // With fixed point (1,0,0) and scale 2, the point (2,0,0) becomes (1,0,0), then (2,0,0), then
    // (3,0,0), while (1,0,0) itself stays put.
    return TranslationTransformation(c) * DiagonalTransformation(sx, sy, sz) * TranslationTransformation(-c);
}

ON_Xform ON_Xform::RotationTransformation(double angle, const ON_3dVector& axis, const ON_3dPoint& centre)
{
    ON_Xform x;
    x.Rotation(angle, axis, centre);
    return x;
}

ON_Xform ON_Xform::operator*(const ON_Xform& rhs) const
{
    ON_Xform r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m_xform[i][j] = m_xform[i][0] * rhs.m_xform[0][j] + m_xform[i][1] * rhs.m_xform[1][j] +
                              m_xform[i][2] * rhs.m_xform[2][j] + m_xform[i][3] * rhs.m_xform[3][j];
    return r;
}

ON_3dPoint ON_Xform::operator*(const ON_3dPoint& p) const
{
    const double* m0 = m_xform[0];
    const double* m1 = m_xform[1];
    const double* m2 = m_xform[2];
    const double* m3 = m_xform[3];
    ON_3dPoint r(m0[0] * p.x + m0[1] * p.y + m0[2] * p.z + m0[3], m1[0] * p.x + m1[1] * p.y + m1[2] * p.z + m1[3],
                 m2[0] * p.x + m2[1] * p.y + m2[2] * p.z + m2[3]);
    const double w = m3[0] * p.x + m3[1] * p.y + m3[2] * p.z + m3[3];
    // When w is 0 the result is left undivided; when w is 1 the division is skipped.
    if (w != 1.0 && w != 0.0)
        r /= w;
    return r;
}

ON_3dVector ON_Xform::operator*(const ON_3dVector& v) const
{
    // Vectors ignore the translation column and the bottom row.
    return {m_xform[0][0] * v.x + m_xform[0][1] * v.y + m_xform[0][2] * v.z,
            m_xform[1][0] * v.x + m_xform[1][1] * v.y + m_xform[1][2] * v.z,
            m_xform[2][0] * v.x + m_xform[2][1] * v.y + m_xform[2][2] * v.z};
}

bool ON_Xform::operator==(const ON_Xform& rhs) const
{
    // The comparison is exact, with no tolerance. A NaN entry never matches, not even within the
    // same matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_xform[i][j] != rhs.m_xform[i][j])
                return false;
    return true;
}

void ON_Xform::Rotation(double angle, const ON_3dVector& axis, const ON_3dPoint& centre)
{
    Identity();
    ON_3dVector a = axis;
    // A zero axis or a non-finite angle leaves the identity in place without reporting anything.
    if (!a.Unitize() || !std::isfinite(angle))
        return;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Builds the rotation about the unit axis, counterclockwise as seen from the axis tip. Axis z
    // with angle π/2 gives rows (0,−1,0), (1,0,0) and (0,0,1), which take x to y.
    double r[3][3] = {{t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y},
                      {t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x},
                      {t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_xform[i][j] = r[i][j];
    // Keep the centre fixed: translation = centre - R * centre.
    const ON_3dVector cv = centre - ON_3dPoint::Origin;
    // The vector product uses only the new 3x3 part, so rc is R·c.
    const ON_3dVector rc = *this * cv;
    m_xform[0][3] = cv.x - rc.x, m_xform[1][3] = cv.y - rc.y, m_xform[2][3] = cv.z - rc.z;
}

bool ON_Xform::Rotation(const ON_3dVector& from, const ON_3dVector& to, const ON_3dPoint& centre)
{
    Identity();
    const ON_3dVector f = from.UnitVector(), t = to.UnitVector();
    if (f.IsZero() || t.IsZero())
        return false;
    const ON_3dVector axis = ON_CrossProduct(f, t);
    const double sinA = axis.Length(), cosA = ON_DotProduct(f, t);
    // For vectors that are not parallel, atan2 of the sine and cosine gives the angle, in (0, π),
    // about their cross product.
    if (sinA > ON_ZERO_TOLERANCE) {
        Rotation(std::atan2(sinA, cosA), axis, centre);
        return true;
    }
    // Parallel vectors pointing the same way keep the identity already set. For opposite vectors,
    // crossing with X unless from lies mostly along X keeps the axis well away from zero: from
    // (1,0,0) is crossed with Y, giving (0,0,1).
    if (cosA > 0.0)
        return true;
    // Opposite directions: half a turn about any axis perpendicular to from.
    ON_3dVector perpendicular = std::fabs(f.x) < 0.9 ? ON_CrossProduct(f, ON_3dVector::XAxis)
                                                     : ON_CrossProduct(f, ON_3dVector::YAxis);
    Rotation(ON_PI, perpendicular, centre);
    return true;
}

void ON_Xform::CameraToWorld(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    Identity();
    for (int i = 0; i < 3; ++i) {
        m_xform[i][0] = X[i];
        m_xform[i][1] = Y[i];
        m_xform[i][2] = Z[i];
        m_xform[i][3] = P[i];
    }
}

bool ON_Xform::IsValid() const
{
    for (const auto& row : m_xform)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool ON_Xform::IsIdentity(double tolerance) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(m_xform[i][j] - (i == j ? 1.0 : 0.0)) <= tolerance))
                return false;
    return true;
}

bool ON_Xform::IsZero() const { return *this == ZeroTransformation; }

bool ON_Xform::IsAffine() const
{
    return m_xform[3][0] == 0.0 && m_xform[3][1] == 0.0 && m_xform[3][2] == 0.0 && m_xform[3][3] == 1.0;
}

int ON_Xform::IsSimilarity() const { return IsSimilarity(ON_ZERO_TOLERANCE); }

int ON_Xform::IsSimilarity(double tolerance) const
{
    if (!IsAffine() || !IsValid())
        return 0;
    // Columns of a similarity are orthogonal and of one length s: G = L^T L = s^2 I.
    double g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i][j] = m_xform[0][i] * m_xform[0][j] + m_xform[1][i] * m_xform[1][j] + m_xform[2][i] * m_xform[2][j];
    const double s2 = (g[0][0] + g[1][1] + g[2][2]) / 3.0;
    if (!(s2 > 0.0))
        return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(g[i][j] - (i == j ? s2 : 0.0)) > tolerance * s2)
                return 0;
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = m_xform[i][j];
    return det3(a) < 0.0 ? -1 : 1;
}

double ON_Xform::Determinant() const
{
    // Laplace expansion along the first row with 3 x 3 minors.
    double det = 0.0;
    for (int c = 0; c < 4; ++c) {
        double minor[3][3];
        for (int i = 1; i < 4; ++i)
            for (int j = 0, k = 0; j < 4; ++j)
                if (j != c)
                    minor[i - 1][k++] = m_xform[i][j];
        // Signs alternate +, −, +, − along the first row.
        const double term = m_xform[0][c] * det3(minor);
        det += (c % 2 == 0) ? term : -term;
    }
    return det;
}

bool ON_Xform::Invert()
{
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m_xform[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    // A zero or non-finite matrix is refused before any work is done. The largest entry also
    // scales the pivot threshold, so the singularity test does not depend on the matrix's overall
    // size.
    double largest = 0.0;
    for (const auto& row : m_xform)
        for (double v : row)
            largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // A pivot at or below the threshold means the matrix is singular or nearly so. m_xform is
        // written only after the loop, so a failure leaves it unchanged.
        if (std::fabs(a[pivot][col]) <= largest * ON_EPSILON)
            return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        const double p = a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] /= p;
        // Clearing the column in every other row, above the pivot as well as below, leaves the
        // identity on the left and the inverse on the right.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_xform[i][j] = a[i][j + 4];
    return true;
}

ON_Xform ON_Xform::Inverse() const
{
    ON_Xform inverse = *this;
    // A failed inversion returns ZeroTransformation, which IsZero detects.
    return inverse.Invert() ? inverse : ZeroTransformation;
}

ON_Xform ON_Xform::Transpose() const
{
    ON_Xform t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m_xform[i][j] = m_xform[j][i];
    return t;
}

double ON_Xform::GetSurfaceNormalXform(ON_Xform& N) const
{
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = m_xform[i][j];
    const double det = det3(a);
    // Cofactor matrix C (C^T / det is the inverse, so C / det is the inverse transpose).
    ON_Xform c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices produce each signed cofactor directly: entry (0,1) becomes
            // a12·a20 − a10·a22, which is the negated minor.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c.m_xform[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
        }
    // Dividing by det gives the inverse transpose, which keeps normals perpendicular to
    // transformed tangents. For example, diag(2,1,1) has cofactors diag(1,2,2) and det 2, so N is
    // diag(0.5,1,1). When det is 0, N keeps the undivided cofactors, and the returned 0 tells the
    // caller.
    if (det != 0.0)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c.m_xform[i][j] /= det;
    N = c;
    return det;
}
