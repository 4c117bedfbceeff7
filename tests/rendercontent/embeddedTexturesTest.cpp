#include "EmbeddedTextures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"

using rhinoimport::EmbeddedTextures;

// Names from a model file never leave the texture folder and never hide.
TEST(EmbeddedTextures, SafeFileNames)
{
    struct Case {
        const char* name;
        const char* hint;
        const char* expected;
    };
    const Case cases[] = {
        {"wood.png", "png", "wood.png"},
        {"../../etc/passwd", "", "passwd.png"},
        {"..\\..\\evil.jpg", "jpg", "evil.jpg"},
        {"/abs/path/tex.jpg", "", "tex.jpg"},
        {"..", "png", "texture_3.png"},
        {"", "jpg", "texture_3.jpg"},
        {"*0", "jp/g", "_0.jpg"},
        {"a:b?c*.png", "", "a_b_c_.png"},
        {".hidden", "png", "hidden.png"},
        {"木目.png", "", "木目.png"},
        {"noext", "../x", "noext.x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmbeddedTextures::safeFileName(c.name, c.hint, 3), c.expected) << c.name;
}

TEST(EmbeddedTextures, WritesCompressedAndRawTexturesOnceIntoTheStemFolder)
{
    TempDir dir("embedded");
    EmbeddedTextures textures(dir / "model.glb");
    EXPECT_EQ(textures.folder(), dir / "model_textures");

    // The textures own their texels (assimp frees them): four bytes of "file" in one texel.
    aiTexture compressed;
    compressed.mWidth = 4;
    compressed.mHeight = 0;
    compressed.pcData = new aiTexel[1]{{1, 2, 3, 4}};
    compressed.mFilename = aiString("../outside.bin");
    std::strcpy(compressed.achFormatHint, "jpg");
    std::string warning;
    const auto first = textures.write(compressed, 0, warning);
    ASSERT_TRUE(first) << warning;
    EXPECT_EQ(*first, dir / "model_textures" / "outside.bin");
    EXPECT_EQ(std::filesystem::file_size(*first), 4u);
    EXPECT_EQ(textures.write(compressed, 0, warning), first);

    aiTexture raw;
    raw.mWidth = 2;
    raw.mHeight = 2;
    raw.pcData = new aiTexel[4]{{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {9, 9, 9, 255}};
    raw.mFilename = aiString("outside.bin");
    const auto second = textures.write(raw, 1, warning);
    ASSERT_TRUE(second) << warning;
    // Raw texels are written as PNG.
    EXPECT_EQ(*second, dir / "model_textures" / "outside.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(*second));

    // A third texture with a name already written is kept apart by its index.
    aiTexture again;
    again.mWidth = 4;
    again.mHeight = 0;
    again.pcData = new aiTexel[1]{{5, 6, 7, 8}};
    again.mFilename = aiString("outside.bin");
    const auto third = textures.write(again, 2, warning);
    ASSERT_TRUE(third) << warning;
    EXPECT_EQ(*third, dir / "model_textures" / "2_outside.bin");
}
