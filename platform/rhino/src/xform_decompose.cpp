// Affine decompositions of ON_Xform: translation and linear part, and the polar form
// translation * rotation * (symmetric stretch along orthogonal axes).
#include "opennurbs_xform.h"

#include <cmath>

#include "opennurbs_defines.h"
#include "opennurbs_sym3x3eigensolver.h"
#include "rhinoHost/RhinoHost.h"

namespace {

using Mat3 = double[3][3];

void mul3(const Mat3 a, const Mat3 b, Mat3 out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

double matrixDeterminant3(const Mat3 a)
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Checks that RᵀR = I, that is, that the columns are orthonormal, within ON_ZERO_TOLERANCE.
bool isOrthonormal(const Mat3 r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double rtr = r[0][i] * r[0][j] + r[1][i] * r[1][j] + r[2][i] * r[2][j];
            if (std::fabs(rtr - (i == j ? 1.0 : 0.0)) > ON_ZERO_TOLERANCE)
                return false;
        }
    return true;
}

// Gram-Schmidt on the rows, in row order.
void orthonormalizeRows(Mat3 r)
{
    // Row 0 keeps its direction; row 1 loses its part along row 0, and row 2 loses its parts along
    // both, with each row then unitized. In a square matrix orthonormal rows also make the columns
    // orthonormal, which is what isOrthonormal tests.
    ON_3dVector rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = ON_3dVector(r[i][0], r[i][1], r[i][2]);
    rows[0].Unitize();
    rows[1] -= ON_DotProduct(rows[1], rows[0]) * rows[0];
    rows[1].Unitize();
    rows[2] -= ON_DotProduct(rows[2], rows[0]) * rows[0] + ON_DotProduct(rows[2], rows[1]) * rows[1];
    rows[2].Unitize();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = rows[i][j];
}

ON_Xform fromMat3(const Mat3 a)
{
    ON_Xform x;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            x.m_xform[i][j] = a[i][j];
    return x;
}

} // namespace

bool ON_Xform::DecomposeAffine(ON_3dVector& T, ON_Xform& L) const
{
    rhinohost::requireVersionMember("ON_Xform::DecomposeAffine", 7, rhinohost::kLatestVersion);
    if (!IsAffine() || !IsValid())
        return false;
    // IsAffine has already required the bottom row to be 0, 0, 0, 1, so zeroing the translation
    // leaves only the linear part in L.
    T = ON_3dVector(m_xform[0][3], m_xform[1][3], m_xform[2][3]);
    L = *this;
    L.m_xform[0][3] = L.m_xform[1][3] = L.m_xform[2][3] = 0.0;
    return true;
}

bool ON_Xform::DecomposeAffine(ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L) const
{
    rhinohost::requireVersionMember("ON_Xform::DecomposeAffine", 7, rhinohost::kLatestVersion);
    if (!IsAffine() || !IsValid())
        return false;
    Mat3 l0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            l0[i][j] = m_xform[i][j];

    // L0 = R * S with S = sqrt(L0^T L0) = Q diag(lambda) Q^T.
    Mat3 s;
    // s is L0ᵀL0 and is symmetric, so only its diagonal and three upper entries go to the solver.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[i][j] = l0[0][i] * l0[0][j] + l0[1][i] * l0[1][j] + l0[2][i] * l0[2][j];
    double lambda[3];
    ON_3dVector axes[3];
    if (!ON_Sym3x3EigenSolver(s[0][0], s[1][1], s[2][2], s[0][1], s[1][2], s[0][2], &lambda[0], axes[0], &lambda[1],
                              axes[1], &lambda[2], axes[2]))
        return false;
    // A zero or negative eigenvalue means the linear part flattens some direction, and the
    // decomposition fails. The square roots are the stretch factors.
    for (double& v : lambda) {
        if (!(v > 0.0))
            return false;
        v = std::sqrt(v);
    }

    Mat3 q, qInvScaleQt, tmp, r;
    // Q's columns are the eigenvectors and tmp = Q·diag(1/λ), so qInvScaleQt is S⁻¹ and r =
    // L0·S⁻¹. For L0 = diag(2,3,1), the λ are 2, 3 and 1 in some order, and r is the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q[i][j] = axes[j][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tmp[i][j] = q[i][j] / lambda[j];
    Mat3 qt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            qt[i][j] = q[j][i];
    mul3(tmp, qt, qInvScaleQt);
    mul3(l0, qInvScaleQt, r);

    // A mirror: make R a rotation and carry the reflection in the scales.
    if (matrixDeterminant3(r) < 0.0) {
        // Negating a 3x3 matrix flips the sign of its determinant, and negating both r and every λ
        // keeps their product equal to L0. For diag(−1,1,1), r becomes diag(1,−1,−1), a half-turn
        // about x, and every λ becomes −1.
        for (auto& row : r)
            for (double& v : row)
                v = -v;
        for (double& v : lambda)
            v = -v;
    }
    // Rounding can leave r slightly off, so its rows are then re-orthonormalized.
    if (!isOrthonormal(r))
        orthonormalizeRows(r);

    // The outputs are assigned only on success. The matrix equals translation by T applied after
    // R·Q·diag(L)·Qᵀ.
    T = ON_3dVector(m_xform[0][3], m_xform[1][3], m_xform[2][3]);
    R = fromMat3(r);
    Q = fromMat3(q);
    L = ON_3dVector(lambda[0], lambda[1], lambda[2]);
    return true;
}
