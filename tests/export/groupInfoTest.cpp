// The group index: groups parent before child, merged nodes as models, models in the order their
// tasks finished, numbers as the floats they are.
#include "export/groupInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "common/stdpaths.h"
#include "export/GroupNode.h"

namespace {

using Node = Q7RhinoExporterTf::TfNode;

// A group node with no models or children; the tests fill those in.
std::shared_ptr<Node> node(const std::string& id, const std::string& title, const std::string& parent)
{
    auto n = std::make_shared<Node>();
    n->group = std::make_shared<GroupNode>(id, title, parent);
    return n;
}

// A model titled "model " plus its id, with the given x translation so float printing can be
// checked.
std::shared_ptr<GroupNode> model(const std::string& id, const std::string& parent, float x)
{
    auto m = std::make_shared<GroupNode>(id, "model " + id, parent);
    m->translation[0] = x;
    return m;
}

// Stands for a merged model: the index only asks whether a node has one.
void markMerged(Node& n)
{
    // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing, so
    // nothing is deleted when the node goes.
    static int token = 0;
    n.merged = std::shared_ptr<Q7RhinoExporterTf::Q7RhinoExporterMerged>(
        std::shared_ptr<void>(), reinterpret_cast<Q7RhinoExporterTf::Q7RhinoExporterMerged*>(&token));
}

TEST(GroupInfo, GroupsComeParentFirstAndMergedNodesAreModels)
{
    auto root = node("R", "Default Group", "");
    auto a = node("A", "楼层 A", "R");
    auto a1 = node("A1", "A1", "A");
    auto b = node("B", "B merged", "R");
    markMerged(*b);
    // Children of a merged node are not listed as groups.
    b->children.push_back(node("B1", "never listed", "B"));
    root->children = {a, b};
    a->children = {a1};
    a1->models = {model("m2", "A1", 2.5f)};
    a->models = {model("m1", "A", 1.0f)};
    root->models = {model("m0", "R", std::numeric_limits<float>::quiet_NaN())};

    const nlohmann::json index = nlohmann::json::parse(groupInfoText(*root));
    std::vector<std::string> groups, models;
    for (const auto& g : index["groups"])
        groups.push_back(g["id"].get<std::string>() + "<" + g["parent"].get<std::string>());
    for (const auto& m : index["models"])
        models.push_back(m["id"].get<std::string>() + "<" + m["parent"].get<std::string>());
    // Groups come out parent before child, and B is skipped because it is merged.
    EXPECT_EQ(groups, (std::vector<std::string>{"R<", "A<R", "A1<A"}));
    // Models of child groups come first. A's subtree gives m2 and then m1, merged B follows as a
    // model of R, and R's own m0 comes last.
    EXPECT_EQ(models, (std::vector<std::string>{"m2<A1", "m1<A", "B<R", "m0<R"}));
    EXPECT_EQ(index["resourceDependsType"], 3);
    EXPECT_EQ(index["groups"][1]["title"], "楼层 A");
}

TEST(GroupInfo, TextIsCompactSortedAndKeepsFloats)
{
    auto root = node("R", "Default Group", "");
    auto m = model("M", "R", 0.1f);
    m->translation[1] = 2.0f;
    m->translation[2] = std::numeric_limits<float>::infinity();
    m->autoAlignToWorld = false;
    root->models = {m};
    // Keys are sorted and there are no spaces. 0.1f prints as the double 0.10000000149011612, and
    // infinity becomes null.
    EXPECT_EQ(groupInfoText(*root),
              R"({"groups":[{"id":"R","parent":"","title":"Default Group"}],"models":[{"autoAlignToWorld":false,)"
              R"("id":"M","parent":"R","title":"model M","transform":{"rotation":{"w":-1.0,"x":0.0,"y":0.0,"z":0.0},)"
              R"("scale3D":{"x":1.0,"y":1.0,"z":1.0},"translation":{"x":0.10000000149011612,"y":2.0,"z":null}}}],)"
              R"("resourceDependsType":3})");
}

TEST(GroupInfo, WritesTheFileOrSaysWhyNot)
{
    TempDir dir;
    auto root = node("R", "Default Group", "");
    // A non-ASCII file name, passed as a wide path.
    const std::filesystem::path file = dir.path() / std::u8string(u8"索引 groupInfo.json");
    writeGroupInfo(*root, stdpaths::toWide(file));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, groupInfoText(*root));

    const std::filesystem::path missing = dir.path() / "no folder" / "groupInfo.json";
    // A folder that does not exist makes writeGroupInfo throw runtime_error.
    EXPECT_THROW(writeGroupInfo(*root, stdpaths::toWide(missing)), std::runtime_error);
}

} // namespace
