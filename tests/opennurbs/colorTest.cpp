/*
 * Tests ON_Color's clamping of each component to 0..255 and of fractional values, and ON_4fColor's
 * conversion to and from 8-bit colours.
 */
#include "opennurbs_4fcolor.h"

#include <gtest/gtest.h>

TEST(ON_Color, ComponentsAreClampedToEightBits)
{
    const ON_Color c(300, -5, 128, 7);
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 0);
    EXPECT_EQ(c.Blue(), 128);
    EXPECT_EQ(c.Alpha(), 7);
    ON_Color f;
    f.SetFractionalRGB(1.5, 0.5, -1.0);
    // Fractions scale by 255 and are clamped, and 0.5 * 255 = 127.5 rounds to 128.
    EXPECT_EQ(f, ON_Color(255, 128, 0));
}

TEST(ON_4fColor, ConvertsToAndFromEightBitColoursWithOpaqueAlpha)
{
    // 51 / 255 = 0.2; the 8-bit alpha defaults to 0, which becomes 4f alpha 1.
    const ON_4fColor c(ON_Color(255, 0, 51));
    EXPECT_FLOAT_EQ(c.Red(), 1.0f);
    EXPECT_FLOAT_EQ(c.Green(), 0.0f);
    EXPECT_FLOAT_EQ(c.Blue(), 0.2f);
    EXPECT_FLOAT_EQ(c.Alpha(), 1.0f);
    // The alphas run in opposite directions: 4f alpha 1 becomes 8-bit alpha 0, and 4f alpha 0
    // becomes 255, as the next line shows.
    EXPECT_EQ(c.ToColor(), ON_Color(255, 0, 51, 0));
    EXPECT_EQ(ON_4fColor(2.0f, -1.0f, 0.5f, 0.0f).ToColor(), ON_Color(255, 0, 128, 255));
}
