// Packaged scenes: both layouts read back; a damaged package is refused naming the entry at fault.
#include "PackageReader.h"
#include "TempDir.h"
#include "ZipWriter.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

std::string meshFile(const TempDir& dir, const std::string& id)
{
    q7wire::NodeOp node;
    node.id = id;
    q7wire::MeshData m;
    m.kind = q7wire::MeshKind::Triangles;
    m.material = "Wood_0001";
    m.vertexCount = 3;
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.positions = q7wire::PodArray<float>(corners, 9);
    node.meshes->push_back(std::move(m));
    q7wire::writeMeshFile(dir / "m.q7Mesh", {std::move(node)});
    return q7test::readFile(dir / "m.q7Mesh");
}

std::string materialFile()
{
    return q7wire::materialFileText({1, {q7wire::MaterialState{"Wood_0001", 0, true, {{"name", std::string("Wood")}}}}});
}

std::string refusal(const std::filesystem::path& package)
{
    try {
        v7ireduz::PackageReader::read(package);
    } catch (const v7ireduz::PackageError& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted";
    return {};
}

std::string repeated(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Rewrites the uncompressed size of every entry in the central directory and the local headers.
void declareSizes(const std::filesystem::path& file, uint32_t size)
{
    std::string bytes = q7test::readFile(file);
    for (size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        std::memcpy(bytes.data() + at + 24, &size, 4);
    for (size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; at += 4)
        std::memcpy(bytes.data() + at + 22, &size, 4);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST(PackageReader, DeclaredSizesAndZipBombsAreRefusedBeforeInflating)
{
    TempDir dir;
    const std::string zeros(1u << 20, '\0');
    // Each entry is honest, but together they inflate past the limit.
    q7test::writeZip(dir / "bomb.q7a", {{"A/textures/1.png", zeros}, {"A/textures/2.png", zeros}, {"A/textures/3.png", zeros}});
    try {
        v7ireduz::PackageReader::read(dir / "bomb.q7a", {uint64_t{5} << 19});
        ADD_FAILURE() << "accepted";
    } catch (const v7ireduz::PackageError& e) {
        EXPECT_NE(std::string(e.what()).find("the entries inflate to more than 2621440 bytes"), std::string::npos) << e.what();
    }
    EXPECT_EQ(v7ireduz::PackageReader::read(dir / "bomb.q7a", {uint64_t{3} << 20})["models"][0]["textures"].size(), 3u)
        << "within the limit it reads";

    // An entry that declares far more than its compressed bytes can make.
    q7test::writeZip(dir / "liar.q7a", {{"A/info.json", R"({"productId":"A"})"}});
    declareSizes(dir / "liar.q7a", 0xF0000000u);
    EXPECT_NE(refusal(dir / "liar.q7a").find("A/info.json declares 4026531840 bytes but holds"), std::string::npos);
}

TEST(PackageReader, ModelFoldersWithGroupIndexAndIcon)
{
    TempDir dir;
    const auto package = dir / "сцена.q7a";
    q7test::writeZip(package, {{"groupInfo.json", R"({"children":["A","B"]})"},
                               {"icon.png", std::string("\x89PNG\r\n\x1a\n", 8)},
                               {"A/info.json", R"({"productId":"A"})"},
                               {"A/1.q7Mesh", meshFile(dir, "node-a")},
                               {"A/q7material.xml", materialFile()},
                               {"A/textures/木纹.jpg", "12345"},
                               {"B/info.json", R"({"productId":"B"})"}});
    const json dump = v7ireduz::PackageReader::read(package);
    EXPECT_EQ(dump["groupInfo"]["children"], json({"A", "B"}));
    EXPECT_EQ(dump["icon"], json({{"bytes", 8}, {"png", true}}));
    ASSERT_EQ(dump["models"].size(), 2u);
    EXPECT_EQ(dump["models"][0]["folder"], "A");
    EXPECT_EQ(dump["models"][0]["nodes"][0]["id"], "node-a");
    EXPECT_EQ(dump["models"][0]["materials"][0]["key"], "Wood_0001");
    EXPECT_EQ(dump["models"][0]["textures"], json::array({{{"name", "木纹.jpg"}, {"bytes", 5}}}));
    EXPECT_EQ(dump["models"][1]["missing"], json({"q7material.xml", "1.q7Mesh"})) << "a model whose task failed";
}

TEST(PackageReader, SingleModelAtTheTop)
{
    TempDir dir;
    const auto package = dir / "one.q7a";
    q7test::writeZip(package, {{"info.json", R"({"productId":"X"})"},
                               {"1.q7Mesh", meshFile(dir, "node-x")},
                               {"q7material.xml", materialFile()},
                               {"textures/wood.jpg", "jpg"},
                               {"icon.png", "not a png"}});
    const json dump = v7ireduz::PackageReader::read(package);
    ASSERT_EQ(dump["models"].size(), 1u);
    EXPECT_EQ(dump["models"][0]["folder"], "");
    EXPECT_EQ(dump["models"][0]["textures"][0]["name"], "wood.jpg");
    EXPECT_EQ(dump["icon"]["png"], false);
    EXPECT_EQ(dump["groupInfo"], nullptr);
}

TEST(PackageReader, DamagedPackagesAreRefusedNamingTheEntry)
{
    TempDir dir;
    const std::string mesh = meshFile(dir, "n");
    std::string altered = mesh;
    altered[40] ^= 0x20;
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    };
    const Case cases[] = {
        {{{"A/1.q7Mesh", mesh.substr(0, mesh.size() - 3)}}, "A/1.q7Mesh: truncated"},
        {{{"A/1.q7Mesh", altered}}, "A/1.q7Mesh: altered"},
        {{{"A/q7material.xml", "<Materials"}}, "A/q7material.xml: malformed XML"},
        {{{"groupInfo.json", "{not json"}}, "groupInfo.json is not JSON"},
        {{{"A/info.json", "[1,"}}, "A/info.json is not JSON"},
        // Nesting that would exhaust the stack.
        {{{"groupInfo.json", std::string(100000, '[') + std::string(100000, ']')}}, "groupInfo.json nests deeper than 256"},
        {{{"A/q7material.xml", "<Materials version=\"1\">" + repeated("<M>", 200000) + "</Materials>"}},
         "A/q7material.xml: malformed XML: the document nests deeper than 256"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto package = dir / ("bad-" + std::to_string(n++) + ".q7a");
        q7test::writeZip(package, c.entries);
        EXPECT_NE(refusal(package).find(c.reason), std::string::npos) << c.reason;
    }
    std::ofstream(dir / "plain.q7a") << "not a zip at all";
    EXPECT_NE(refusal(dir / "plain.q7a").find("not a readable ZIP"), std::string::npos);
    EXPECT_NE(refusal(dir / "absent.q7a").find("not a readable ZIP"), std::string::npos);
}
