// The affine decomposition of the Rhino 6 build, whose host lacks ON_Xform::DecomposeAffine:
// openNURBS's published algorithm on ON_Sym3x3EigenSolver. Pure functions: any thread.
#pragma once

#include "opennurbs.h"

// m = T·L with L the linear part; false when m is not affine or not finite.
bool decomposeAffine(const ON_Xform& m, ON_3dVector& T, ON_Xform& L);
// m = T·R·Q·diag(L)·Qᵀ with R a rotation and Q orthogonal; false when the linear part is not
// invertible.
bool decomposeAffine(const ON_Xform& m, ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L);
