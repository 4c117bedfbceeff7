// "1.q7Mesh" and "q7material.xml": written files read back equal; damaged ones are refused with a
// message naming the damage.
#include "TempDir.h"
#include "ZipWriter.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"
#include "q7wire/WireError.h"

#include <gtest/gtest.h>

using namespace q7wire;

namespace {

// Builds the same four-op model on every call: a node with one three-vertex triangle mesh, a
// flagged-off node "DEF", a duplicate of DEF named INST, and DEF's deletion. Because a fresh value
// is built each time, a written file can be compared with a new one. The normals reuse the
// position array.
std::vector<Op> model()
{
    NodeOp node;
    node.id = "9a1b2c3d-0000-4000-8000-000000000001";
    MeshData m;
    m.kind = MeshKind::Triangles;
    m.material = "Brick_4f2a";
    m.flags = 2;
    m.vertexCount = 3;
    const float corners[9] = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    const float uvs[6] = {0, 0, 1, 0, 0, -1};
    // PodArray takes a pointer and an element count: 9 floats for 3 vertices of xyz, and 6 for 3
    // uv pairs.
    m.positions = PodArray<float>(corners, 9);
    m.normals = PodArray<float>(corners, 9);
    m.uvs = PodArray<float>(uvs, 6);
    node.meshes->push_back(std::move(m));
    NodeOp definition;
    definition.id = "DEF";
    definition.flag = false;
    return {std::move(node), std::move(definition), DuplicateOp{"DEF", "INST", {}, true}, DeleteOp{"DEF"}};
}

// Returns the WireError message when the reader refuses the bytes. If they are accepted, it adds a
// non-fatal failure and returns an empty string, so the caller's find() check fails as well. Any
// other exception type escapes and fails the test.
std::string expectRefused(const std::string& bytes)
{
    try {
        readMeshFile(bytes.data(), bytes.size());
    } catch (const WireError& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted";
    return {};
}

} // namespace

TEST(MeshFile, ReadsBackWhatWasWritten)
{
    TempDir dir;
    writeMeshFile(dir / "1.q7Mesh", model());
    const std::string bytes = q7test::readFile(dir / "1.q7Mesh");
    // Every mesh file starts with the 8-byte magic "Q7MESH1\n", newline included.
    EXPECT_EQ(bytes.substr(0, 8), "Q7MESH1\n");
    EXPECT_EQ(readMeshFile(bytes.data(), bytes.size()), model());
    // An empty op list still writes a file that reads back as empty, not one that is refused.
    writeMeshFile(dir / "empty.q7Mesh", {});
    const std::string empty = q7test::readFile(dir / "empty.q7Mesh");
    EXPECT_TRUE(readMeshFile(empty.data(), empty.size()).empty());
}

TEST(MeshFile, TruncatedOrAlteredFilesAreRefused)
{
    TempDir dir;
    writeMeshFile(dir / "1.q7Mesh", model());
    const std::string good = q7test::readFile(dir / "1.q7Mesh");
    // Dropping the last byte and keeping only 10 bytes, just past the magic, must both be named as
    // truncation.
    EXPECT_NE(expectRefused(good.substr(0, good.size() - 1)).find("truncated"), std::string::npos);
    EXPECT_NE(expectRefused(good.substr(0, 10)).find("truncated"), std::string::npos);
    std::string altered = good;
    // One flipped bit at byte 60 leaves the length unchanged, yet it must be reported as altered
    // rather than parsed.
    altered[60] ^= 0x01;
    EXPECT_NE(expectRefused(altered).find("altered"), std::string::npos);
    std::string other = good;
    // A changed first byte of the magic is refused before anything else is read.
    other[0] = 'X';
    EXPECT_NE(expectRefused(other).find("not a mesh file"), std::string::npos);
    // Extra bytes after a complete file get their own message, separate from truncation.
    EXPECT_NE(expectRefused(good + "tail").find("wrong length"), std::string::npos);
}

TEST(MeshFile, AFileThatCannotBeWrittenIsMissingNotPartial)
{
    TempDir dir;
    // Writing into a folder that does not exist throws std::runtime_error. The temporary directory
    // must stay empty, with no partial or temporary file left behind.
    EXPECT_THROW(writeMeshFile(dir / "no-such-folder" / "1.q7Mesh", model()), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(MaterialFile, ReadsBackWhatWasWrittenWithAnyText)
{
    MaterialState m{"Glass@Front_1a2b", 1, true, {}};
    // The values cover quotes, XML-special characters, a tab, a newline, and a non-ASCII path. The
    // property names include parentheses and a trailing space, which must all round-trip exactly.
    m.set("name", std::string("Glass/Front \"<&>\" 'quoted'\tone\nline"));
    m.set("Diffuse (Color)", std::string("255,128,0"));
    m.set("Opacity ", 0.1f);
    m.set("Refraction", 1.45f);
    m.set("EmissiveSwitcher", int32_t{-3});
    m.set("Diffuse Map", std::string("/textures/кирпич 砖.jpg"));
    const MaterialFile file{1, {m, MaterialState{"_0000", 0, true, {}}}};
    TempDir dir;
    writeMaterialFile(dir / "q7material.xml", file);
    EXPECT_EQ(readMaterialFile(q7test::readFile(dir / "q7material.xml")), file);
}

TEST(MaterialFile, MalformedFilesAreRefusedWithTheirReason)
{
    // A real written file is used, so cutting it in half gives genuinely unterminated XML.
    const std::string good = materialFileText({1, {MaterialState{"K", 0, true, {{"Specular", 0.5f}}}}});
    struct Case {
        std::string text;
        const char* reason;
    };
    // Each case pairs an input with a substring its message must contain. The cases are: half a
    // document, a wrong root, a non-numeric version, added="2", a material without key, an unknown
    // property kind "bool", a float with trailing text, and an unknown child element.
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "malformed XML"},
        {"<Other/>", "root element"},
        {"<Materials version=\"x\"/>", "not a number"},
        {"<Materials version=\"1\"><Material key=\"K\" type=\"0\" added=\"2\"/></Materials>", "added"},
        {"<Materials version=\"1\"><Material type=\"0\" added=\"1\"/></Materials>", "key"},
        {"<Materials version=\"1\"><Material key=\"K\" type=\"0\" added=\"1\"><Property name=\"a\" kind=\"bool\" value=\"1\"/></Material></Materials>", "kind"},
        {"<Materials version=\"1\"><Material key=\"K\" type=\"0\" added=\"1\"><Property name=\"a\" kind=\"float\" value=\"0.5x\"/></Material></Materials>", "not a number"},
        {"<Materials version=\"1\"><Texture/></Materials>", "unexpected element"},
    };
    // Every case must throw WireError. Reaching ADD_FAILURE means the text was accepted.
    for (const Case& c : cases) {
        try {
            readMaterialFile(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const WireError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}
