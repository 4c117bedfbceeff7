// Eigenvalues and eigenvectors of a symmetric 3 x 3 matrix.
#pragma once

#include "opennurbs_point.h"

// The matrix is
//   | A D F |
//   | D B E |
//   | F E C |
// e1..e3 receive the eigenvalues and E1..E3 the matching unit eigenvectors, which form a
// right-handed orthonormal frame. The order follows the diagonal: a matrix that is already
// diagonal gives (A, B, C) with the coordinate axes, exactly. Off-diagonal entries smaller than
// ON_EPSILON times the diagonal are treated as zero. False when an entry is not finite.
bool ON_Sym3x3EigenSolver(double A, double B, double C, double D, double E, double F, double* e1, ON_3dVector& E1,
                          double* e2, ON_3dVector& E2, double* e3, ON_3dVector& E3);
