/*
 * Checks the per-model exporter on single objects and groups. Each test builds a document and
 * starts a model writing into a temporary folder. It then exports an object or a group into that
 * model and reads back the node operations that finishModel returns. Results are compared by node
 * id (the RDK text form of the object's or group's UUID), by mesh contents and by the model's
 * bounding box, which stays in document units. Unit scaling to centimetres runs as a parameterised
 * test, and the expected group members differ between Rhino 8 and the earlier builds.
 */
#include "ExportModel.h"

#include <gtest/gtest.h>

#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "RhRdkUuid.h"
#include "TempDir.h"
#include "export/q7RhinoGroupHandler.h"

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;

std::string rdkText(const ON_UUID& id)
{
    return ON_String(CRhRdkUuid(id).String(36)).str();
}

// The sixteen values of the 4×4 identity, the matrix of an object exported where it lies.
const q7wire::Matrix16 kIdentity16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Two vertices and no faces: a mesh with nothing to triangulate.
ON_Mesh pointsOnly()
{
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(0, 0, 0));
    mesh.SetVertex(1, ON_3dPoint(1, 0, 0));
    return mesh;
}

class ExporterTest : public ::testing::Test {
protected:
    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
};

// scale is the expected factor to centimetres. warns says whether the unset-units warning must be
// logged.
struct UnitCase {
    const char* name;
    ON_UnitSystem units;
    float scale;
    bool warns;
};

// Lets gtest print each parameter by its name.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class ObjectNodeUnits : public ExporterTest, public ::testing::WithParamInterface<UnitCase> {};

// Positions come in centimetres in Rhino's own axis order, one corner per triangle corner, the
// quads of the cube split in two.
TEST_P(ObjectNodeUnits, HoldsTheSplitQuadsInCentimetresWithoutAxisSwap)
{
    const UnitCase& c = GetParam();
    build.units(c.units).mesh(L"box", unitCube());
    const CRhinoObject& box = build.object(L"box");
    q7test::LogCapture log;

    auto model = startModel<Sub>(doc, dir / "m");
    EXPECT_EQ(model->unitScaleToCm(), c.scale);
    model->exportObject(box);
    const WrittenModel written = finishModel(*model, dir / "m");

    EXPECT_EQ(log.contains("[warning] The document's model units are not set"), c.warns);
    ASSERT_EQ(written.ops.size(), 1u);
    const q7wire::NodeOp& node = written.node(0);
    EXPECT_EQ(node.id, rdkText(box.Id()));
    EXPECT_EQ(node.matrix, kIdentity16);
    EXPECT_TRUE(node.flag);
    ASSERT_EQ(node.meshes->size(), 1u);
    const q7wire::MeshData& mesh = node.meshes->front();
    EXPECT_EQ(mesh.kind, q7wire::MeshKind::Triangles);
    EXPECT_EQ(mesh.flags, 2);
    // 12 triangles: the cube's six quads, split into two each.
    ASSERT_EQ(mesh.triangleCount(), 12u);

    ON_Mesh split = unitCube();
    split.ConvertQuadsToTriangles();
    // positions hold nine floats per triangle, so corner j of triangle i starts at 9*i+3*j. A
    // coordinate of 1 becomes 0.1 in millimetres and 2.54 in inches.
    for (int i = 0; i < split.FaceCount(); ++i) {
        for (int j = 0; j < 3; ++j) {
            const ON_3fPoint& v = split.m_V[split.m_F[i].vi[j]];
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(mesh.positions[9 * i + 3 * j + k], static_cast<float>(v[k] * static_cast<double>(c.scale)));
        }
    }
    // The bounding box stays in document units, unscaled.
    EXPECT_EQ(model->box, box.BoundingBox());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectNodeUnits,
    ::testing::Values(UnitCase{"millimetres", ON_UnitSystem::Millimeters, 0.1f, false},
                      UnitCase{"metres", ON_UnitSystem::Meters, 100.0f, false},
                      UnitCase{"inches", ON_UnitSystem(ON::LengthUnitSystem::Inches), 2.54f, false},
                      UnitCase{"unset", ON_UnitSystem::Unset, 100.0f, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ExporterTest, MeshesWithoutTrianglesAreSkippedAndLeaveAnEmptyNode)
{
    build.mesh(L"points", pointsOnly()).curve(L"curve");
    auto model = startModel<Sub>(doc, dir / "m");
    model->exportObject(build.object(L"points"));
    model->exportObject(build.object(L"curve"));
    const WrittenModel written = finishModel(*model, dir / "m");

    // A points-only mesh and a curve each still get a node, in call order, with no meshes.
    ASSERT_EQ(written.ops.size(), 2u);
    EXPECT_EQ(written.node(0).id, rdkText(build.object(L"points").Id()));
    EXPECT_TRUE(written.node(0).meshes->empty());
    EXPECT_EQ(written.node(1).id, rdkText(build.object(L"curve").Id()));
    EXPECT_TRUE(written.node(1).meshes->empty());
}

TEST_F(ExporterTest, GroupNodeHoldsItsVisibleMembersOnly)
{
    build.layer(L"Off").modelInvisible()
        .group(L"G")
        .mesh(L"a").inGroup(L"G")
        .mesh(L"hidden", triangle()).inGroup(L"G").hidden()
        .mesh(L"on off layer", triangle()).inGroup(L"G").on(L"Off")
        .mesh(L"b").inGroup(L"G");
    const CRhinoGroup& group = *doc.m_group_table[build.groupIndex(L"G")];

    auto model = startModel<Sub>(doc, dir / "m");
    model->exportGroup(group);
    const WrittenModel written = finishModel(*model, dir / "m");

    ASSERT_EQ(written.ops.size(), 1u);
    EXPECT_EQ(written.node(0).id, rdkText(group.Id()));
    ON_BoundingBox expected = build.object(L"a").BoundingBox();
    expected.Union(build.object(L"b").BoundingBox());
#if Q7_RHINO_VERSION >= 8
    // Hidden members are always left out; members on a hidden layer are left out only from Rhino
    // 8.
    EXPECT_EQ(written.node(0).meshes->size(), 2u);
#else
    // Rhino 7 and 6 do not ask whether the layer is shown in the model.
    EXPECT_EQ(written.node(0).meshes->size(), 3u);
    expected.Union(build.object(L"on off layer").BoundingBox());
#endif
    // The box unions only the members that were sent.
    EXPECT_EQ(model->box, expected);
}

TEST_F(ExporterTest, GroupWithoutVisibleMembersSendsNothing)
{
    build.layer(L"Off").modelInvisible()
        .group(L"G")
        .mesh(L"hidden").inGroup(L"G").hidden()
        .mesh(L"deleted").inGroup(L"G").deleted()
        .mesh(L"off", triangle()).inGroup(L"G").on(L"Off");
    const CRhinoGroup& group = *doc.m_group_table[build.groupIndex(L"G")];

    auto model = startModel<Sub>(doc, dir / "m");
    model->exportGroup(group);
    const WrittenModel written = finishModel(*model, dir / "m");

#if Q7_RHINO_VERSION >= 8
    // With the hidden, deleted and off-layer members all left out, there is no node op at all and
    // the box is empty.
    EXPECT_TRUE(written.ops.empty());
    EXPECT_TRUE(model->box.IsEmpty());
#else
    // Rhino 7 and 6 do not ask whether the layer is shown in the model: that member is visible.
    ASSERT_EQ(written.ops.size(), 1u);
    EXPECT_EQ(written.node(0).meshes->size(), 1u);
    EXPECT_EQ(model->box, build.object(L"off").BoundingBox());
#endif
}

} // namespace
