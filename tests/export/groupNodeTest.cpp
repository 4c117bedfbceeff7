/*
 * Checks that a GroupNode starts with its id, title and parent, the renderer's default rotation
 * and scale, an empty box and world alignment on, and that setTranslationFromBox derives the
 * translation from the node's current box.
 */
#include "export/GroupNode.h"

#include <gtest/gtest.h>

TEST(GroupNode, StartsUnplacedWithTheRendererDefaults)
{
    const GroupNode node("id", "Title", "parent");
    EXPECT_EQ(node.id, "id");
    EXPECT_EQ(node.title, "Title");
    EXPECT_EQ(node.parent, "parent");
    EXPECT_EQ(node.rotation[0], -1.0f);
    EXPECT_EQ(node.rotation[1], 0.0f);
    EXPECT_EQ(node.scale3D[0], 1.0f);
    EXPECT_EQ(node.scale3D[2], 1.0f);
    EXPECT_TRUE(node.box.IsEmpty());
    EXPECT_TRUE(node.autoAlignToWorld);
}

TEST(GroupNode, TranslationIsTheBoxMinimumYAndCentreXZInModelUnits)
{
    // With corners (1,2,3) and (5,8,11), the box's minimum y is 2, its centre x is 3 and its
    // centre z is 7, which are the three expected components in order.
    const GroupNode node("id", "t", "", ON_BoundingBox(ON_3dPoint(1, 2, 3), ON_3dPoint(5, 8, 11)));
    EXPECT_EQ(node.translation[0], 2.0f);
    EXPECT_EQ(node.translation[1], 3.0f);
    EXPECT_EQ(node.translation[2], 7.0f);

    GroupNode empty("id", "t", "", ON_BoundingBox(ON_3dPoint(1, 2, 3), ON_3dPoint(5, 8, 11)));
    // The box is replaced after construction, so the zero translation shows that
    // setTranslationFromBox recomputes from the current box and keeps nothing from the
    // constructor.
    empty.box = ON_BoundingBox::EmptyBoundingBox;
    empty.setTranslationFromBox();
    // The host's empty box has its centre and its minimum's y at zero.
    EXPECT_EQ(empty.translation[0], 0.0f);
    EXPECT_EQ(empty.translation[1], 0.0f);
    EXPECT_EQ(empty.translation[2], 0.0f);
}
