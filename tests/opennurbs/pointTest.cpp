/*
 * Checks basic ON_3dVector and ON_3dPoint behaviour: unitizing and the cases it refuses, the sign
 * of cross and dot products, in-place transforms that divide by w or ignore translation, widening
 * from float, distances, and ON_IsOrthogonalFrame over a table of frames.
 */
#include "opennurbs_point.h"

#include <gtest/gtest.h>

#include "GeometryMatchers.h"

TEST(ON_3dVector, UnitizeRefusesZeroAndNonFiniteVectorsAndLeavesThemAlone)
{
    ON_3dVector v(3.0, 4.0, 0.0);
    EXPECT_TRUE(v.Unitize());
    // A 3-4-5 triangle: the length is 5, so the unit vector is (0.6, 0.8, 0).
    EXPECT_TRUE(TripleNear(v, ON_3dVector(0.6, 0.8, 0.0), 1e-15));

    ON_3dVector zero;
    EXPECT_FALSE(zero.Unitize());
    // A refused unitize leaves the zero vector unchanged, and UnitVector also returns zero.
    EXPECT_EQ(zero, ON_3dVector::ZeroVector);
    EXPECT_EQ(zero.UnitVector(), ON_3dVector::ZeroVector);

    ON_3dVector infinite(INFINITY, 0.0, 0.0);
    EXPECT_FALSE(infinite.Unitize());
    EXPECT_FALSE(infinite.IsValid());

    // Tiny vectors still unitize (no overflow or underflow in the length).
    ON_3dVector tiny(1e-200, 1e-200, 0.0);
    EXPECT_TRUE(tiny.Unitize());
    // Squaring 1e-200 underflows to 0 in double precision, so a plain sum of squares would give
    // length 0; the test expects success anyway.
    EXPECT_NEAR(tiny.Length(), 1.0, 1e-15);
}

TEST(ON_3dVector, CrossAndDotProductsAreRightHanded)
{
    EXPECT_EQ(ON_CrossProduct(ON_3dVector::XAxis, ON_3dVector::YAxis), ON_3dVector::ZAxis);
    EXPECT_EQ(ON_CrossProduct(ON_3dVector::YAxis, ON_3dVector::XAxis), -ON_3dVector::ZAxis);
    // 4 - 10 + 18 = 12.
    EXPECT_DOUBLE_EQ(ON_DotProduct(ON_3dVector(1, 2, 3), ON_3dVector(4, -5, 6)), 12.0);
}

TEST(ON_3dPoint, TransformIsInPlaceAndDividesByW)
{
    ON_3dPoint p(1.0, 2.0, 3.0);
    p.Transform(ON_Xform::TranslationTransformation(1.0, 1.0, 1.0));
    EXPECT_EQ(p, ON_3dPoint(2.0, 3.0, 4.0));

    ON_Xform projective = ON_Xform::IdentityTransformation;
    // Setting w to 2 halves the result: (2, 3, 4) becomes (1, 1.5, 2).
    projective[3][3] = 2.0;
    p.Transform(projective);
    EXPECT_EQ(p, ON_3dPoint(1.0, 1.5, 2.0));

    // Vectors only see the linear part.
    ON_3dVector v(1.0, 0.0, 0.0);
    // The translation is dropped and the factor 2 is kept: (1, 0, 0) becomes (2, 0, 0).
    v.Transform(ON_Xform::TranslationTransformation(5.0, 5.0, 5.0) * ON_Xform::DiagonalTransformation(2.0));
    EXPECT_EQ(v, ON_3dVector(2.0, 0.0, 0.0));
}

TEST(ON_3dPoint, WidensFromFloatAndMeasuresDistances)
{
    const ON_3fPoint f(0.1f, 0.0f, 0.0f);
    const ON_3dPoint d = f;
    // The double holds the float's value of 0.1, not the double 0.1.
    EXPECT_EQ(d.x, double(0.1f));
    EXPECT_DOUBLE_EQ(ON_3dPoint(1, 2, 3).DistanceTo(ON_3dPoint(4, 6, 3)), 5.0);
    // Float points measure in double precision: no overflow for large coordinates.
    EXPECT_DOUBLE_EQ(ON_3fPoint(3e20f, 0, 0).DistanceToSquared(ON_3fPoint(-3e20f, 0, 0)),
                     (double(3e20f) * 2) * (double(3e20f) * 2));
}

TEST(ON_IsOrthogonalFrame, AcceptsAnyNonZeroOrthogonalTripleOnly)
{
    struct Case {
        const char* name;
        ON_3dVector x, y, z;
        bool expected;
    };
    const Case cases[] = {
        {"world axes", ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dVector::ZAxis, true},
        {"scaled axes", {2, 0, 0}, {0, 3, 0}, {0, 0, 0.5}, true},
        {"left-handed", ON_3dVector::XAxis, ON_3dVector::YAxis, -ON_3dVector::ZAxis, true},
        {"rotated", {1, 1, 0}, {-1, 1, 0}, {0, 0, 7}, true},
        {"zero vector", ON_3dVector::XAxis, ON_3dVector::YAxis, {}, false},
        {"shear rows", {1, 0.5, 0}, {0, 1, 0}, {0, 0, 1}, false},
        {"one part in a million off", {1, 1e-6, 0}, {0, 1, 0}, {0, 0, 1}, false},
        {"rounding noise", {1, 1e-12, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {"not finite", {NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ON_IsOrthogonalFrame(c.x, c.y, c.z), c.expected) << c.name;
}
