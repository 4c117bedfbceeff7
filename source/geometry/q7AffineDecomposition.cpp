/*
 * Splits an affine transform into a translation and a linear part, and further into a rotation and
 * a stretch along orthogonal axes. The second overload builds the stretch from the eigen
 * decomposition of L0ᵀ·L0 and divides it out of L0 to get the rotation. It moves any reflection
 * into the signs of the scales and re-orthonormalises the rotation when rounding has left it off.
 */
#include "q7AffineDecomposition.h"

#include <cmath>

#include "q7GeometryConversion.h"

bool decomposeAffine(const ON_Xform& m, ON_3dVector& T, ON_Xform& L)
{
    // The translation is the last column; the linear part is m with that column zeroed.
    if (!m.IsAffine() || !m.IsValid())
        return false;
    T = ON_3dVector(m[0][3], m[1][3], m[2][3]);
    L = m;
    L[0][3] = L[1][3] = L[2][3] = 0.0;
    return true;
}

bool decomposeAffine(const ON_Xform& m, ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L)
{
    ON_Xform L0;
    if (!decomposeAffine(m, T, L0))
        return false;

    // L0ᵀ·L0 = Q·diag(λ²)·Qᵀ.
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = L0[0][i] * L0[0][j] + L0[1][i] * L0[1][j] + L0[2][i] * L0[2][j];
    double e[3];
    ON_3dVector E[3];
    if (!ON_Sym3x3EigenSolver(a[0][0], a[1][1], a[2][2], a[0][1], a[1][2], a[0][2], &e[0], E[0], &e[1], E[1], &e[2],
                              E[2]))
        return false;
    // !(v > 0) also rejects NaN. A zero eigenvalue means the linear part is singular.
    for (double& v : e) {
        if (!(v > 0.0))
            return false;
        v = std::sqrt(v);
    }
    Q = ON_Xform::IdentityTransformation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Q[i][j] = E[j][i];
    L = ON_3dVector(e[0], e[1], e[2]);

    // R = L0·Q·diag(1/λ)·Qᵀ
    ON_Xform inverseScale = ON_Xform::DiagonalTransformation(1.0 / e[0], 1.0 / e[1], 1.0 / e[2]);
    R = L0 * Q * inverseScale * Q.Transpose();
    // Negating all nine entries of a 3 × 3 matrix flips its determinant's sign, and negating the
    // scales keeps R·diag(L) unchanged. For m = diag(-2, 1, 1) with eigenvectors in axis order, R
    // = diag(-1, 1, 1) becomes diag(1, -1, -1) and L becomes (-2, -1, -1).
    if (R.Determinant() < 0.0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                R[i][j] = -R[i][j];
        L = ON_3dVector(-L.x, -L.y, -L.z);
    }

    // Rounding may leave R slightly off a rotation: orthonormalise its rows when it is.
    const ON_Xform rtr = R.Transpose() * R;
    bool orthonormal = true;
    for (int i = 0; i < 3 && orthonormal; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(rtr[i][j] - (i == j ? 1.0 : 0.0)) > kSnapTolerance) {
                orthonormal = false;
                break;
            }
    if (!orthonormal) {
        ON_3dVector rows[3];
        for (int i = 0; i < 3; ++i)
            rows[i] = ON_3dVector(R[i][0], R[i][1], R[i][2]);
        // Gram–Schmidt in row order: row 0 is only normalised, and each later row loses its parts
        // along the earlier rows.
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < i; ++k) {
                const double d = rows[i].x * rows[k].x + rows[i].y * rows[k].y + rows[i].z * rows[k].z;
                rows[i] = ON_3dVector(rows[i].x - d * rows[k].x, rows[i].y - d * rows[k].y, rows[i].z - d * rows[k].z);
            }
            rows[i] = rows[i].UnitVector();
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                R[i][j] = rows[i][j];
    }
    return true;
}
