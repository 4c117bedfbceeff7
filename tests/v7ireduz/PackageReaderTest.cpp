// Packaged scenes: both layouts read back; a damaged package is refused naming the entry at fault.
#include "PackageReader.h"
#include "TempDir.h"
#include "ZipWriter.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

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

} // namespace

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
