/*
 * Tests ON_BoundingBox. The empty box is invalid, with min x above max x and a centre at the
 * origin. Union ignores empty boxes, setting a NaN point leaves a box as it was, and Transform
 * boxes the transformed corners.
 */
#include "opennurbs_bounding_box.h"

#include <gtest/gtest.h>

#include "GeometryMatchers.h"

TEST(ON_BoundingBox, TheEmptyBoxIsInvalidWithZeroCentreAndBottomCentre)
{
    const ON_BoundingBox empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty, ON_BoundingBox::EmptyBoundingBox);
    EXPECT_EQ(empty.Center(), ON_3dPoint(0, 0, 0));
    // The empty box has min (1,0,0) and max (-1,0,0), so its centre x is (1 + -1) / 2 = 0.
    EXPECT_EQ(empty.Min(), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(empty.Max(), ON_3dPoint(-1, 0, 0));
    // What callers derive from it: (min y, centre x, centre z) and (centre x, centre y, min z).
    EXPECT_EQ(empty.Min().y, 0.0);
    EXPECT_EQ(empty.Min().z, 0.0);
}

TEST(ON_BoundingBox, UnionGrowsAndIgnoresEmptyBoxes)
{
    ON_BoundingBox box;
    // A union of two empty boxes stays empty.
    box.Union(ON_BoundingBox());
    EXPECT_FALSE(box.IsValid());

    box.Union(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    EXPECT_EQ(box, ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    box.Union(ON_BoundingBox(ON_3dPoint(-1, 0.5, 2), ON_3dPoint(0, 0.5, 3)));
    // The union is (-1,0,0) to (1,1,3), so the centre is (0, 0.5, 1.5).
    EXPECT_EQ(box, ON_BoundingBox(ON_3dPoint(-1, 0, 0), ON_3dPoint(1, 1, 3)));
    box.Union(ON_BoundingBox());
    EXPECT_EQ(box, ON_BoundingBox(ON_3dPoint(-1, 0, 0), ON_3dPoint(1, 1, 3)));
    EXPECT_EQ(box.Center(), ON_3dPoint(0, 0.5, 1.5));

    // A single point is a valid box of its own.
    ON_BoundingBox point;
    point.Set(ON_3dPoint(2, 2, 2), true);
    EXPECT_TRUE(point.IsValid());
    EXPECT_EQ(point.Min(), point.Max());
    // A NaN point leaves the box as it was.
    point.Set(ON_3dPoint(NAN, 0, 0), true);
    EXPECT_EQ(point.Min(), ON_3dPoint(2, 2, 2));
}

TEST(ON_BoundingBox, TransformBoxesTheTransformedCorners)
{
    ON_BoundingBox box(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 1, 1));
    // A 90° turn about z maps (x, y) to (-y, x), so x from 0 to 2 becomes y from 0 to 2, and y
    // from 0 to 1 becomes x from -1 to 0; the tolerance absorbs the rounding in cos 90°.
    ASSERT_TRUE(box.Transform(ON_Xform::RotationTransformation(radians(90), ON_3dVector::ZAxis, ON_3dPoint::Origin)));
    EXPECT_TRUE(TripleNear(box.Min(), ON_3dPoint(-1, 0, 0), 1e-15));
    EXPECT_TRUE(TripleNear(box.Max(), ON_3dPoint(0, 2, 1), 1e-15));

    ON_BoundingBox empty;
    // Transforming an empty box still reports success, and the box stays invalid.
    EXPECT_TRUE(empty.Transform(ON_Xform::TranslationTransformation(5, 5, 5)));
    EXPECT_FALSE(empty.IsValid());
}
