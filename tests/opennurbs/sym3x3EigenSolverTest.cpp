/*
 * Checks ON_Sym3x3EigenSolver, which takes the three diagonal entries and then the three
 * off-diagonal entries of a symmetric 3x3 matrix and returns three eigenvalues with their
 * eigenvectors. The tests cover a diagonal matrix, a full matrix checked through its defining
 * properties, and entries that are NaN or infinite.
 */
#include "opennurbs_sym3x3eigensolver.h"

#include <gtest/gtest.h>

#include "GeometryMatchers.h"

TEST(ON_Sym3x3EigenSolver, ADiagonalMatrixKeepsItsAxesExactly)
{
    double e1, e2, e3;
    ON_3dVector E1, E2, E3;
    // For a diagonal matrix, each eigenvector is expected to be exactly its coordinate axis, with
    // 4, 9 and 16 in this order.
    ASSERT_TRUE(ON_Sym3x3EigenSolver(4, 9, 16, 0, 0, 0, &e1, E1, &e2, E2, &e3, E3));
    EXPECT_EQ(e1, 4.0);
    EXPECT_EQ(e2, 9.0);
    EXPECT_EQ(e3, 16.0);
    EXPECT_EQ(E1, ON_3dVector::XAxis);
    EXPECT_EQ(E2, ON_3dVector::YAxis);
    EXPECT_EQ(E3, ON_3dVector::ZAxis);
}

TEST(ON_Sym3x3EigenSolver, FindsTheEigenpairsOfAFullMatrix)
{
    // | 2 1 1 |
    // | 1 3 0 |   checked by A v = lambda v, a right-handed orthonormal frame and the trace.
    // | 1 0 4 |
    const double A = 2, B = 3, C = 4, D = 1, E = 0, F = 1;
    double e[3];
    ON_3dVector v[3];
    ASSERT_TRUE(ON_Sym3x3EigenSolver(A, B, C, D, E, F, &e[0], v[0], &e[1], v[1], &e[2], v[2]));
    for (int i = 0; i < 3; ++i) {
        // The six arguments form the matrix with D at (0,1), E at (1,2) and F at (0,2), which is
        // why Av is built row by row in this layout.
        const ON_3dVector Av(A * v[i].x + D * v[i].y + F * v[i].z, D * v[i].x + B * v[i].y + E * v[i].z,
                             F * v[i].x + E * v[i].y + C * v[i].z);
        EXPECT_TRUE(TripleNear(Av, e[i] * v[i], 1e-13)) << i;
        EXPECT_NEAR(v[i].Length(), 1.0, 1e-14);
    }
    // A triple product of +1 shows that the three vectors form a right-handed frame.
    EXPECT_NEAR(ON_DotProduct(ON_CrossProduct(v[0], v[1]), v[2]), 1.0, 1e-13);
    // The eigenvalues must add up to the trace, 2 + 3 + 4 = 9.
    EXPECT_NEAR(e[0] + e[1] + e[2], A + B + C, 1e-13);
}

TEST(ON_Sym3x3EigenSolver, RefusesEntriesThatAreNotFinite)
{
    double e1, e2, e3;
    ON_3dVector E1, E2, E3;
    EXPECT_FALSE(ON_Sym3x3EigenSolver(1, 1, 1, NAN, 0, 0, &e1, E1, &e2, E2, &e3, E3));
    EXPECT_FALSE(ON_Sym3x3EigenSolver(INFINITY, 1, 1, 0, 0, 0, &e1, E1, &e2, E2, &e3, E3));
}
