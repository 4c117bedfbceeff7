// 4 x 4 transformation acting on column vectors: m_xform[i][j] is row i, column j, so the
// translation is (m_xform[0][3], m_xform[1][3], m_xform[2][3]). A * B applies B first.
#pragma once

#include "opennurbs_point.h"

class ON_Xform {
public:
    double m_xform[4][4];

    // The identity.
    ON_Xform();
    // d on the first three diagonal entries, 1 at [3][3], 0 elsewhere.
    explicit ON_Xform(double d);
    explicit ON_Xform(const double m[4][4]);

    static const ON_Xform IdentityTransformation;
    static const ON_Xform ZeroTransformation;

    static ON_Xform TranslationTransformation(const ON_3dVector& delta);
    static ON_Xform TranslationTransformation(double dx, double dy, double dz);
    static ON_Xform DiagonalTransformation(double d);
    static ON_Xform DiagonalTransformation(double dx, double dy, double dz);
    static ON_Xform DiagonalTransformation(const ON_3dVector& d);
    // Scale about a fixed point.
    static ON_Xform ScaleTransformation(const ON_3dPoint& fixedPoint, double scale);
    static ON_Xform ScaleTransformation(const ON_3dPoint& fixedPoint, double sx, double sy, double sz);
    // Right-handed rotation by angle (radians) about the axis through centre.
    static ON_Xform RotationTransformation(double angle, const ON_3dVector& axis, const ON_3dPoint& centre);

    double* operator[](int i) { return m_xform[i]; }
    const double* operator[](int i) const { return m_xform[i]; }

    ON_Xform operator*(const ON_Xform& rhs) const;
    // The transformed point (divided by w when the transform is projective).
    ON_3dPoint operator*(const ON_3dPoint& p) const;
    // The vector under the linear part.
    ON_3dVector operator*(const ON_3dVector& v) const;
    bool operator==(const ON_Xform& rhs) const;
    bool operator!=(const ON_Xform& rhs) const { return !(*this == rhs); }

    // Setters that replace the whole matrix.
    void Identity() { *this = IdentityTransformation; }
    void Zero() { *this = ZeroTransformation; }
    // Right-handed rotation by angle (radians) about the axis through centre.
    void Rotation(double angle, const ON_3dVector& axis, const ON_3dPoint& centre);
    // The rotation about centre that takes the direction of from onto the direction of to (the
    // shorter way; for opposite directions a half turn about an axis perpendicular to from).
    // False, and the identity, when either vector is zero or not finite.
    bool Rotation(const ON_3dVector& from, const ON_3dVector& to, const ON_3dPoint& centre);
    // Maps camera coordinates to world coordinates: columns X, Y, Z and translation P.
    void CameraToWorld(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);

    bool IsValid() const;
    // Every entry within tolerance of the identity's (tolerance 0: exactly the identity).
    bool IsIdentity(double tolerance = 0.0) const;
    bool IsZero() const;
    // The bottom row is exactly (0, 0, 0, 1).
    bool IsAffine() const;
    // Whether the upper-left 3 x 3 part is a rotation times a non-zero uniform scale, within a
    // relative tolerance of ON_ZERO_TOLERANCE: +1 when it keeps orientation, -1 when it mirrors,
    // 0 otherwise (also for a transform that is not affine). The translation does not matter.
    int IsSimilarity() const;
    int IsSimilarity(double tolerance) const;

    double Determinant() const;
    // The inverse; for a singular matrix the zero transformation.
    ON_Xform Inverse() const;
    // Inverts in place; false (and unchanged) for a singular matrix.
    bool Invert();
    ON_Xform Transpose() const;

    // Splits an affine transform into this = T * L, T the translation vector, L the linear part
    // (translation column zero, bottom row (0, 0, 0, 1)). False, outputs unchanged, when the
    // transform is not affine.
    bool DecomposeAffine(ON_3dVector& T, ON_Xform& L) const;
    // Splits an affine transform into this = T * R * Q * diag(L) * Q^T: T translation, R a
    // rotation, Q orthogonal (the eigenvectors of the linear part's L0^T * L0 as columns), L the
    // scales. A mirror shows as negative scales. False, outputs unchanged, when the transform is
    // not affine or its linear part is singular.
    bool DecomposeAffine(ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L) const;

    // N = the transform for surface normals (the inverse transpose of the linear part; for a
    // singular linear part its cofactor matrix). Returns the determinant of the linear part:
    // normals that must keep facing the same side of a mirrored surface are multiplied by it.
    double GetSurfaceNormalXform(ON_Xform& N) const;
};
