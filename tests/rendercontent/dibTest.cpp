/*
 * Checks three things about CRhinoDib: which creation arguments it refuses, how box-filter
 * resizing averages pixels, and how it writes PNG files. Each written file is read back with
 * PngFile to check its size and channel order. A count of the folder's entries shows that failed
 * writes leave no file.
 */
#include "rhinoSdkDib.h"

#include <gtest/gtest.h>

#include "ImportContext.h"
#include "PngFile.h"
#include "TempDir.h"

TEST(CRhinoDib, CreateRefusesBadDepthsAndSizes)
{
    CRhinoDib dib;
    // An 8-bit depth, a zero or negative side, and a side as large as 100000 are all refused, and
    // after these failures the dib is still empty.
    EXPECT_FALSE(dib.CreateDib(10, 10, 8, true));
    EXPECT_FALSE(dib.CreateDib(0, 10, 24, true));
    EXPECT_FALSE(dib.CreateDib(10, -1, 24, true));
    EXPECT_FALSE(dib.CreateDib(100000, 10, 24, true));
    EXPECT_TRUE(dib.IsEmpty());
    // A 32-bit request succeeds but is stored at 24 bits, and the true flag fills it with white,
    // as the far corner (2, 1) shows.
    ASSERT_TRUE(dib.CreateDib(3, 2, 32, true));
    EXPECT_EQ(dib.BitsPerPixel(), 24);
    EXPECT_EQ(dib.Pixel(2, 1), ON_Color(255, 255, 255));
}

// The box filter averages what each target pixel covers; the aspect ratio is not kept.
TEST(CRhinoDib, ResizeAveragesAndSqueezes)
{
    CRhinoDib dib;
    ASSERT_TRUE(dib.CreateDib(4, 2, 24, false));
    for (int y = 0; y < 2; ++y) {
        dib.SetPixel(0, y, ON_Color(200, 0, 0));
        dib.SetPixel(1, y, ON_Color(100, 0, 0));
    }
    // Halving the width lets each target pixel cover two source columns, so (0, 0) averages 200
    // and 100 into 150. Pixel (1, 1) covers columns 2 and 3, which were never set and so stay
    // black from the false fill.
    ASSERT_TRUE(dib.Resize(ON_2iSize(2, 2), 1));
    EXPECT_EQ(dib.Pixel(0, 0), ON_Color(150, 0, 0));
    EXPECT_EQ(dib.Pixel(1, 1), ON_Color(0, 0, 0));
    // Enlarging to 8 by 8 puts each target pixel inside one source pixel, so (0, 7) takes the 150
    // from source (0, 1).
    ASSERT_TRUE(dib.Resize(ON_2iSize(8, 8), 0));
    EXPECT_EQ(dib.Size(), ON_2iSize(8, 8));
    EXPECT_EQ(dib.Pixel(0, 7), ON_Color(150, 0, 0));
    EXPECT_FALSE(dib.Resize(ON_2iSize(0, 8), 1));
}

TEST(CRhinoDib, WritesPngByExtensionOnly)
{
    TempDir dir("dib");
    CRhinoDib dib;
    ASSERT_TRUE(dib.CreateDib(5, 3, 24, false));
    dib.SetPixel(4, 2, ON_Color(10, 20, 30));
    // The extension is upper case and the name is not ASCII, so the extension match ignores case
    // and the wide path carries the name.
    const std::filesystem::path png = dir / "picture_图.PNG";
    ASSERT_TRUE(dib.WriteToFile(rhinoimport::widePath(png).c_str(), 0));
    const PngFile read = PngFile::read(png);
    ASSERT_EQ(read.width, 5);
    ASSERT_EQ(read.height, 3);
    // Channel 0 holds 10 and channel 2 holds 30, so red and blue are not swapped; matching row 2
    // shows that dib rows map to PNG rows from the top.
    EXPECT_EQ(read.pixel(4, 2)[0], 10);
    EXPECT_EQ(read.pixel(4, 2)[2], 30);

    // Three writes fail here: an extension other than PNG, a folder that does not exist, and a dib
    // that holds no pixels.
    EXPECT_FALSE(dib.WriteToFile(rhinoimport::widePath(dir / "picture.bmp").c_str(), 0));
    EXPECT_FALSE(dib.WriteToFile(rhinoimport::widePath(dir / "missing" / "picture.png").c_str(), 0));
    EXPECT_FALSE(CRhinoDib().WriteToFile(rhinoimport::widePath(dir / "empty.png").c_str(), 0));
    // Only the one good picture is there: failures leave nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}
