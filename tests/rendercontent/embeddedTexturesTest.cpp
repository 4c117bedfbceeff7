#include "EmbeddedTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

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

namespace {

// A compressed texture: its bytes are the file as it is written.
struct FileTexture : aiTexture {
    FileTexture(const char* name, const std::string& bytes)
    {
        mWidth = static_cast<unsigned int>(bytes.size());
        mHeight = 0;
        pcData = new aiTexel[(bytes.size() + 3) / 4]{};
        std::memcpy(pcData, bytes.data(), bytes.size());
        mFilename = aiString(name);
        std::strcpy(achFormatHint, "png");
    }
};

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Names that meet after the index is put in front still give every texture its own file.
TEST(EmbeddedTextures, EveryTextureGetsItsOwnFile)
{
    TempDir dir("embedded");
    EmbeddedTextures textures(dir / "model.fbx");
    const FileTexture images[] = {{"dup.png", "first"}, {"dup.png", "second"}, {"1_dup.png", "third"}};
    std::set<std::filesystem::path> files;
    std::string warning;
    for (unsigned int i = 0; i < 3; ++i) {
        const auto file = textures.write(images[i], i, warning);
        ASSERT_TRUE(file) << warning;
        files.insert(*file);
    }
    ASSERT_EQ(files.size(), 3u);
    std::set<std::string> contents;
    for (const auto& file : files)
        contents.insert(readAll(file));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
}

// Links planted where the folder or a texture goes are replaced or refused, never written through:
// the files they lead to keep their bytes.
TEST(EmbeddedTextures, NothingIsWrittenThroughALink)
{
    TempDir dir("embedded");
    TempDir outside("outside");
    const auto victim = outside / "victim.png";
    std::ofstream(victim, std::ios::binary) << "precious";

    // The folder itself is a link to another folder: nothing is written.
    std::filesystem::create_directory_symlink(outside.path(), dir / "linked_textures");
    {
        EmbeddedTextures textures(dir / "linked.glb");
        std::string warning;
        EXPECT_FALSE(textures.write(FileTexture("victim.png", "evil"), 0, warning));
        EXPECT_NE(warning.find("it is a link"), std::string::npos) << warning;
    }

    // Inside a real folder: a symbolic link and a second (hard) link to the victim, named like
    // the textures; each is replaced by a file of its own.
    std::filesystem::create_directory(dir / "model_textures");
    std::filesystem::create_symlink(victim, dir / "model_textures" / "soft.png");
    std::filesystem::create_hard_link(victim, dir / "model_textures" / "hard.png");
    EmbeddedTextures textures(dir / "model.glb");
    std::string warning;
    for (const char* name : {"soft.png", "hard.png"}) {
        SCOPED_TRACE(name);
        const auto file = textures.write(FileTexture(name, "evil"), name[0] == 's' ? 0 : 1, warning);
        ASSERT_TRUE(file) << warning;
        EXPECT_FALSE(std::filesystem::is_symlink(*file));
        EXPECT_EQ(readAll(*file), "evil");
    }
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "model_textures"), {}), 2);
}
