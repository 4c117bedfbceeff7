// The export context: its layer trees, the walk up to a grouping depth, the per-object decision
// and the model folder names.
#include "export/q7RhinoExportContext.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "DocumentBuilder.h"

namespace {

// Each test gets a fresh document whose layers are built once in SetUp; some tests add more layers
// or objects before building a context.
class ExportContext : public ::testing::Test {
protected:
    // A three deep tree beside a second top-level layer; B is hidden, which the tree ignores.
    void SetUp() override
    {
        // Gives the tree A with A1 (which holds A11) and A2, plus B with B1; the document's
        // Default layer also appears in every full tree.
        build.layer(L"A").layer(L"A1", L"A").layer(L"A11", L"A1").layer(L"A2", L"A").layer(L"B").invisible()
            .layer(L"B1", L"B");
        build.done();
    }

    // Converts layer names to the document's layer indices, since the options hold the selection
    // as indices.
    ExportOptions options(ExportMode mode, std::vector<std::wstring> selected = {})
    {
        ExportOptions o;
        o.exportMode = mode;
        for (const std::wstring& layer : selected)
            o.selectedLayers.insert(build.layerIndex(layer));
        return o;
    }

    const CRhinoLayer& layer(const std::wstring& name) { return doc.m_layer_table[build.layerIndex(name)]; }

    // "name:depth:parent name" of every node in layer-index order.
    std::vector<std::string> tree(const Q7RhinoExportContext& context)
    {
        std::vector<std::string> out;
        // Iterating the map visits nodes in layer-index order; a parent index that is missing from
        // the map, which includes the root's, prints as "root".
        for (const auto& [index, node] : context.nodesByLayerIndex) {
            const auto parent = context.nodesByLayerIndex.find(node->parentLayerIndex);
            out.push_back(node->name + ":" + std::to_string(node->depth) + ":" +
                          (parent == context.nodesByLayerIndex.end() ? std::string("root") : parent->second->name));
            // Both maps must hold the very same node object for each layer.
            EXPECT_EQ(context.nodesByLayerId.at(node->id), node);
        }
        return out;
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
};

TEST_F(ExportContext, TreesMirrorTheLayersOrTheSelectedSubTrees)
{
    struct Case {
        ExportMode mode;
        std::vector<std::wstring> selected;
        std::vector<std::string> nodes;
    };
    // Top-level layers have depth 1, so depth counts levels below the root, which is at 0.
    const std::vector<std::string> all = {"Default:1:root", "A:1:root",  "A1:2:A", "A11:3:A1",
                                          "A2:2:A",         "B:1:root",  "B1:2:B"};
    // Object selection builds the same full tree as the whole document. The cast value 7 is
    // outside the named modes, and it gives an empty tree but still a root.
    const Case cases[] = {
        {ExportMode::ByDoc, {}, all},
        {ExportMode::ByObjectSelection, {}, all},
        // A selected sub-layer without a selected ancestor lies under the root.
        {ExportMode::ByLayerSelection, {L"A1"}, {"A1:1:root", "A11:2:A1"}},
        // Parent and child both selected: the child stays below its parent; visibility is no test.
        {ExportMode::ByLayerSelection, {L"A", L"A1", L"B1"}, {"A:1:root", "A1:2:A", "A11:3:A1", "A2:2:A", "B1:1:root"}},
        {static_cast<ExportMode>(7), {L"A"}, {}},
    };
    for (const Case& c : cases) {
        const Q7RhinoExportContext context(&doc, options(c.mode, c.selected));
        EXPECT_EQ(tree(context), c.nodes) << fmt::format("{}", c.mode);
        // The root's layer index -1 and parent index -2 keep it apart from every real layer index
        // and from its own children's parent index.
        EXPECT_EQ(context.root->layerIndex, -1);
        EXPECT_EQ(context.root->parentLayerIndex, -2);
        EXPECT_EQ(context.root->depth, 0);
        EXPECT_NE(context.root->id, ON_nil_uuid);
        EXPECT_FALSE(context.nodesByLayerIndex.contains(-1)) << "the root is in neither map";
    }
}

TEST_F(ExportContext, SceneNodeAtDepthWalksUpToTheDepth)
{
    const Q7RhinoExportContext context(&doc, options(ExportMode::ByDoc));
    struct Case {
        std::wstring layer;
        int depth;
        const char* expected; // null: no node
    };
    // Depth 0 gives no node; a depth beyond the layer's own level stops at the layer itself, so
    // A11 at depth 5 gives A11 and A at depth 2 gives A.
    const Case cases[] = {
        {L"A11", 0, nullptr}, {L"A11", 1, "A"},  {L"A11", 2, "A1"}, {L"A11", 3, "A11"},
        {L"A11", 5, "A11"},   {L"A", 2, "A"},    {L"A2", 1, "A"},   {L"B1", 1, "B"},
    };
    for (const Case& c : cases) {
        const auto node = context.sceneNodeAtDepth(layer(c.layer), c.depth);
        EXPECT_EQ(node ? node->name.c_str() : "none", std::string(c.expected ? c.expected : "none"))
            << c.depth;
    }
    // A layer outside a selected tree has no node.
    const Q7RhinoExportContext selected(&doc, options(ExportMode::ByLayerSelection, {L"A1"}));
    EXPECT_EQ(selected.sceneNodeAtDepth(layer(L"A2"), 1), nullptr);
    EXPECT_EQ(selected.sceneNodeAtDepth(layer(L"A11"), 1)->name, "A1");
}

TEST_F(ExportContext, NamesKeepTheirCharacters)
{
    // A name outside ASCII must keep its characters in both the narrow and the wide form of the
    // node name.
    build.layer(L"楼层 ünï").done();
    const Q7RhinoExportContext context(&doc, options(ExportMode::ByDoc));
    const auto node = context.sceneNodeAtDepth(layer(L"楼层 ünï"), 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "楼层 ünï");
    EXPECT_EQ(node->wideName, L"楼层 ünï");
}

TEST_F(ExportContext, EachObjectIsDecidedOnce)
{
    // Builds a visible group G, a hidden group, a group that is deleted after its member is added,
    // a block with one mesh member, plain and selected meshes, a curve and a hidden mesh.
    build.group(L"G").group(L"Hidden").hiddenGroup().group(L"Gone")
        .definition(L"Block").mesh(L"member").endDefinition()
        .mesh(L"plain").mesh(L"in G").inGroup(L"G").instance(L"block in G", L"Block").inGroup(L"G")
        .instance(L"block", L"Block").mesh(L"in hidden").inGroup(L"Hidden").mesh(L"in gone").inGroup(L"Gone")
        .curve(L"curve").mesh(L"whole").selected().mesh(L"parts").selected(rhinohost::Selection::parts)
        .mesh(L"hidden object").hidden();
    build.done();
    // The group is deleted after its member was added, so the object still refers to a group index
    // that no longer exists.
    rhinohost::DocumentEditor(doc).deleteGroup(build.groupIndex(L"Gone"));
    const int g = build.groupIndex(L"G");
    struct Case {
        std::wstring object;
        ExportMode mode;
        ExportEntry entry;
        int group;
    };
    // Group membership decides before the object kind, so both the mesh and the block reference in
    // G come out as group entries with G's index; under object selection an unselected mesh is
    // skipped, while a partly selected one still counts.
    const Case cases[] = {
        {L"plain", ExportMode::ByDoc, ExportEntry::object, -1},
        {L"hidden object", ExportMode::ByDoc, ExportEntry::object, -1}, // no visibility test here
        {L"block", ExportMode::ByLayerSelection, ExportEntry::instance, -1},
        {L"in G", ExportMode::ByDoc, ExportEntry::group, g},
        {L"block in G", ExportMode::ByDoc, ExportEntry::group, g},
        {L"in hidden", ExportMode::ByDoc, ExportEntry::skip, -1},
        {L"in gone", ExportMode::ByDoc, ExportEntry::skip, -1},
        {L"curve", ExportMode::ByDoc, ExportEntry::skip, -1},
        {L"plain", ExportMode::ByObjectSelection, ExportEntry::skip, -1},
        {L"whole", ExportMode::ByObjectSelection, ExportEntry::object, -1},
        {L"parts", ExportMode::ByObjectSelection, ExportEntry::object, -1},
    };
    for (const Case& c : cases) {
        const ExportDecision d = decideExportEntry(doc, c.mode, build.object(c.object));
        EXPECT_EQ(d.entry, c.entry) << std::string(c.object.begin(), c.object.end());
        EXPECT_EQ(d.groupIndex, c.group) << std::string(c.object.begin(), c.object.end());
    }
}

TEST_F(ExportContext, VisibleMembersAndModelFolders)
{
    build.layer(L"Off").modelInvisible().mesh(L"a").mesh(L"b").hidden().mesh(L"c").on(L"Off").curve(L"d")
        .mesh(L"e").space(ON::no_space);
    build.done();
    const std::vector<const CRhinoObject*> range = {&build.object(L"a"), &build.object(L"b"), &build.object(L"c"),
                                                    &build.object(L"d"), &build.object(L"e")};
    // out already holds b, so the appended objects must follow it; b being hidden is why it does
    // not appear again.
    ON_SimpleArray<const CRhinoObject*> out;
    out.Append(&build.object(L"b"));
    appendVisibleObjects(range, out);
#if Q7_RHINO_VERSION >= 8
    // The mesh in no space is left out, and the curve is kept.
    ASSERT_EQ(out.Count(), 3) << "appended after what was there; no meshable test";
    EXPECT_EQ(out[1], &build.object(L"a"));
    EXPECT_EQ(out[2], &build.object(L"d"));
#else
    // Rhino 7 and 6 do not ask whether the layer is shown in the model.
    ASSERT_EQ(out.Count(), 4) << "appended after what was there; no meshable test";
    EXPECT_EQ(out[1], &build.object(L"a"));
    EXPECT_EQ(out[2], &build.object(L"c"));
    EXPECT_EQ(out[3], &build.object(L"d"));
#endif

    Q7RhinoExporterTf driver(&doc);
    // The folder name for a model is the working directory followed by the id in upper case.
    driver.workingDir = L"/tmp/导出 scene2025-12-01-14-05-09";
    EXPECT_EQ(modelDirFor(driver, ON_UuidFromString("0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3")),
              L"/tmp/导出 scene2025-12-01-14-05-09/0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3");
}

} // namespace
