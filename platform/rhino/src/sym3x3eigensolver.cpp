/*
 * Finds the eigenvalues and eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi rotations. A,
 * B and C are the diagonal; D, E and F sit at (0,1), (1,2) and (0,2).
 */
#include "opennurbs_sym3x3eigensolver.h"

#include <cmath>
#include <initializer_list>

#include "opennurbs_defines.h"

namespace {

// Off-diagonal entries this small against their diagonal are rounding noise; treating them as
// zero keeps the axes of a (nearly) diagonal matrix exact.
constexpr double kNegligible = 16.0 * ON_EPSILON;

} // namespace

bool ON_Sym3x3EigenSolver(double A, double B, double C, double D, double E, double F, double* e1, ON_3dVector& E1,
                          double* e2, ON_3dVector& E2, double* e3, ON_3dVector& E3)
{
    // Any non-finite input returns false with nothing written.
    for (double v : {A, B, C, D, E, F})
        if (!std::isfinite(v))
            return false;
    double a[3][3] = {{A, D, F}, {D, B, E}, {F, E, C}};
    // v accumulates the rotations. Its columns end as the eigenvectors, unit length and mutually
    // orthogonal, since every step is a rotation.
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

    // Cyclic Jacobi: each rotation zeroes one off-diagonal pair; a few sweeps converge.
    for (int sweep = 0; sweep < 64; ++sweep) {
        // Stops once every off-diagonal entry is exactly zero; 64 sweeps bound the loop otherwise.
        if (a[0][1] == 0.0 && a[0][2] == 0.0 && a[1][2] == 0.0)
            break;
        for (const auto& pq : pairs) {
            const int p = pq[0], q = pq[1];
            const double apq = a[p][q];
            if (apq == 0.0)
                continue;
            // For example, 1e-17 beside diagonal entries 1 and 1 is cleared without a rotation.
            if (std::fabs(apq) <= kNegligible * (std::fabs(a[p][p]) + std::fabs(a[q][q]))) {
                a[p][q] = a[q][p] = 0.0;
                continue;
            }
            const double theta = (a[q][q] - a[p][p]) / (2.0 * apq);
            // Takes the smaller root of t^2 + 2θt - 1 = 0, the tangent of a rotation of at most 45
            // degrees. Equal diagonals give θ = 0, t = 1, a 45-degree turn. For huge θ, θ^2 would
            // overflow, so t ≈ 1/(2θ) is used.
            const double t = std::fabs(theta) > 1e150
                                 ? 0.5 / theta
                                 : std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
            // a = J^T a J with J the rotation in the (p, q) plane.
            for (int k = 0; k < 3; ++k) {
                const double akp = a[k][p], akq = a[k][q];
                a[k][p] = c * akp - s * akq;
                a[k][q] = s * akp + c * akq;
            }
            for (int k = 0; k < 3; ++k) {
                const double apk = a[p][k], aqk = a[q][k];
                a[p][k] = c * apk - s * aqk;
                a[q][k] = s * apk + c * aqk;
            }
            // Set to exactly zero rather than left to rounding, which lets the exact-zero
            // convergence test succeed.
            a[p][q] = a[q][p] = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double vkp = v[k][p], vkq = v[k][q];
                v[k][p] = c * vkp - s * vkq;
                v[k][q] = s * vkp + c * vkq;
            }
        }
    }
    // Anything still off the diagonal after 64 sweeps means failure, and no outputs are written.
    if (a[0][1] != 0.0 || a[0][2] != 0.0 || a[1][2] != 0.0)
        return false;

    // Eigenvalues come out in diagonal order, unsorted. Null pointers skip a value, but the
    // vectors are always written.
    if (e1)
        *e1 = a[0][0];
    if (e2)
        *e2 = a[1][1];
    if (e3)
        *e3 = a[2][2];
    E1 = ON_3dVector(v[0][0], v[1][0], v[2][0]);
    E2 = ON_3dVector(v[0][1], v[1][1], v[2][1]);
    E3 = ON_3dVector(v[0][2], v[1][2], v[2][2]);
    return true;
}
