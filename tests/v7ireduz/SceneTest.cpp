// A document's scene: operations apply in order, duplicates share their source's meshes and keep
// them, bad entries are skipped without losing the rest.
#include "Scene.h"

#include <gtest/gtest.h>

using namespace q7wire;
using nlohmann::json;

namespace {

// Builds a node with the given number of meshes, each a single triangle of 3 vertices held as 9
// floats (36 bytes), so the mesh, triangle and byte totals checked below scale by 1, 1 and 36 per
// mesh. Materials are named M0, M1 and so on.
NodeOp node(const std::string& id, int meshes)
{
    NodeOp n;
    n.id = id;
    for (int i = 0; i < meshes; ++i) {
        MeshData m;
        m.kind = MeshKind::Triangles;
        m.material = "M" + std::to_string(i);
        m.vertexCount = 3;
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        m.positions = PodArray<float>(corners, 9);
        n.meshes->push_back(std::move(m));
    }
    return n;
}

// Collects node ids in the order the dump lists them; the tests compare that order, not just
// membership.
std::vector<std::string> ids(const json& dump)
{
    std::vector<std::string> out;
    for (const auto& n : dump["nodes"])
        out.push_back(n["id"]);
    return out;
}

} // namespace

TEST(Scene, DuplicatesShareAndOutliveTheirSource)
{
    v7ireduz::Scene scene;
    std::vector<Op> ops;
    ops.emplace_back(node("TEMPLATE", 2));
    // The fourth field is dumped as "flag"; REF-2 passes false so the test can check that it
    // reaches its own copy.
    ops.emplace_back(DuplicateOp{"TEMPLATE", "REF-1", {}, true});
    ops.emplace_back(DuplicateOp{"TEMPLATE", "REF-2", {}, false});
    // The deletion comes after both copies, so the copies must keep the meshes they took from
    // TEMPLATE.
    ops.emplace_back(DeleteOp{"TEMPLATE"});
    // An empty material list leaves any materials unchanged; here there are none.
    scene.apply({}, std::move(ops));
    const json dump = scene.dump();
    EXPECT_EQ(ids(dump), (std::vector<std::string>{"REF-1", "REF-2"}));
    EXPECT_EQ(dump["nodes"][0]["meshes"].size(), 2u);
    EXPECT_EQ(dump["nodes"][1]["flag"], false);
    EXPECT_EQ(dump["nodes"][1]["duplicateOf"], "TEMPLATE");
    EXPECT_EQ(dump["deletions"], json::array({"TEMPLATE"}));
}

TEST(Scene, BadEntriesAreSkippedAndTheRestApplies)
{
    v7ireduz::Scene scene;
    std::vector<Op> ops;
    // The source does not exist, so this op is expected to have no effect on nodes.
    ops.emplace_back(DuplicateOp{"NOWHERE", "REF", {}, true});
    // Deleting an unknown id is still expected to appear in "deletions".
    ops.emplace_back(DeleteOp{"NEVER-MADE"});
    ops.emplace_back(node("A", 1));
    scene.apply({}, std::move(ops));
    const json dump = scene.dump();
    EXPECT_EQ(ids(dump), (std::vector<std::string>{"A"}));
    EXPECT_EQ(dump["deletions"], json::array({"NEVER-MADE"}));
    // A single apply call is expected to count as one batch, even with skipped entries.
    EXPECT_EQ(dump["batches"], 1);
}

TEST(Scene, RebuiltNodesKeepTheirPlaceAndMaterialsTheirOrder)
{
    v7ireduz::Scene scene;
    std::vector<Op> first;
    first.emplace_back(node("A", 1));
    first.emplace_back(node("B", 1));
    MaterialState wood{"Wood_0001", 0, true, {{"Specular", 0.5f}}};
    // The empty Height Map value is expected to be left out of "textures".
    MaterialState stone{"Stone_0002", 0, true, {{"Diffuse Map", std::string("/t/stone.jpg")}, {"Height Map", std::string()}}};
    scene.apply({wood, stone}, std::move(first));
    std::vector<Op> second;
    // Rebuilding A is expected to keep its first position and replace its meshes with 3.
    second.emplace_back(node("A", 3));
    second.emplace_back(DeleteOp{"B"});
    second.emplace_back(node("B", 0));
    wood.set("Specular", 0.9f);
    // Only wood is passed here, yet the dump is expected to keep stone and the original material
    // order.
    scene.apply({wood}, std::move(second));

    const json dump = scene.dump();
    EXPECT_EQ(ids(dump), (std::vector<std::string>{"A", "B"})) << "B was deleted and made again: last";
    EXPECT_EQ(dump["nodes"][0]["meshes"].size(), 3u);
    ASSERT_EQ(dump["materials"].size(), 2u);
    EXPECT_EQ(dump["materials"][0]["key"], "Wood_0001");
    EXPECT_EQ(dump["materials"][0]["properties"][0]["value"], 0.9f);
    EXPECT_EQ(dump["materials"][1]["textures"], json({{"Diffuse Map", "/t/stone.jpg"}})) << "empty slots are no texture";
}

TEST(Scene, DuplicatesAreDumpedByReference)
{
    v7ireduz::Scene scene;
    std::vector<Op> ops;
    ops.emplace_back(node("TEMPLATE", 2));
    for (int i = 0; i < 500; ++i)
        ops.emplace_back(DuplicateOp{"TEMPLATE", "REF-" + std::to_string(i), {}, true});
    // TEMPLATE keeps index 0 with 1 new mesh; the 500 copies still share the old 2 meshes.
    ops.emplace_back(node("TEMPLATE", 1)); // built again: the copies keep the old meshes
    ops.emplace_back(DuplicateOp{"TEMPLATE", "NEW-REF", {}, true});
    scene.apply({}, std::move(ops));
    const json dump = scene.dump();
    // 502 is TEMPLATE, 500 copies and NEW-REF.
    ASSERT_EQ(dump["nodes"].size(), 502u);
    EXPECT_EQ(dump["nodes"][0]["meshes"].size(), 1u);
    EXPECT_EQ(dump["nodes"][1]["meshes"].size(), 2u) << "the first holder of the old meshes writes them";
    EXPECT_FALSE(dump["nodes"][1].contains("meshesOf"));
    for (size_t i = 2; i <= 500; ++i) {
        // REF-1 to REF-499 point to REF-0, the first holder of the shared meshes, instead of
        // repeating them.
        EXPECT_EQ(dump["nodes"][i]["meshesOf"], "REF-0") << i;
        EXPECT_FALSE(dump["nodes"][i].contains("meshes")) << i;
    }
    EXPECT_EQ(dump["nodes"][501]["meshesOf"], "TEMPLATE");
    EXPECT_EQ(dump["nodes"][501]["duplicateOf"], "TEMPLATE");
}

TEST(Scene, TotalsFollowBuildsDuplicatesAndDeletions)
{
    v7ireduz::Scene scene;
    const auto totals = [&] {
        const auto& t = scene.totals();
        return std::vector<uint64_t>{scene.nodeCount(), t.meshes, t.triangles, t.meshBytes};
    };
    std::vector<Op> ops;
    ops.emplace_back(node("A", 2));
    ops.emplace_back(node("B", 1));
    ops.emplace_back(DuplicateOp{"A", "A-COPY", {}, true});
    scene.apply({}, std::move(ops));
    // Nodes A, B and A-COPY give 2 + 1 + 2 = 5 meshes, 5 triangles and 5 × 36 bytes.
    EXPECT_EQ(totals(), (std::vector<uint64_t>{3, 5, 5, 5 * 36}));

    // A rebuilt node replaces its own counts; a deleted source leaves its copy's.
    ops.clear();
    ops.emplace_back(node("B", 3));
    ops.emplace_back(DeleteOp{"A"});
    ops.emplace_back(DeleteOp{"NEVER-MADE"});
    scene.apply({}, std::move(ops));
    // A-COPY's 2 meshes plus B's 3 again total 5, across 2 nodes; the unknown deletion changes
    // nothing.
    EXPECT_EQ(totals(), (std::vector<uint64_t>{2, 5, 5, 5 * 36}));
}
