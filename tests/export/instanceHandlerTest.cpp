/*
 * Exercises the exporter's instance handlers. In a merged model, instances of one definition
 * become duplicates of a shear-free template, while a model of separate instances writes each one
 * as a full node placed at the bottom centre of its geometry. Each test builds a document through
 * DocumentBuilder and starts a model with startModel. It then passes instances to exportInstance,
 * or definitions to exportInstanceDefinition, and reads the written operations back through
 * finishModel. The base handler is checked to refuse export and to return the instance's own
 * transform.
 */
#include "export/q7RhinoInstanceHandlerModel.h"

#include <gtest/gtest.h>

#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "RhRdkUuid.h"
#include "TempDir.h"
#include "geometry/q7GeometryConversion.h"

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;
using Merged = Q7RhinoExporterTf::Q7RhinoExporterMerged;

// Formats an object id the way the written operations carry it, so that expected and written ids
// compare as plain strings.
std::string objectIdText(const ON_UUID& id)
{
    return ON_String(CRhRdkUuid(id).String(36)).str();
}

// Runs a transform through the exporter's own xformToRendererMatrix and copies the result into the
// wire matrix type, so that expected and written matrices compare element by element; the tests
// pass 100 as the factor for models in metres.
q7wire::Matrix16 rendererMatrix(const ON_Xform& x, float f)
{
    const RendererMatrix m = xformToRendererMatrix(x, f);
    q7wire::Matrix16 out{};
    std::copy(m.begin(), m.end(), out.begin());
    return out;
}

// Adds one unit of x per unit of y, a shear that no combination of rotation, scale and translation
// reproduces.
ON_Xform shear()
{
    ON_Xform x = ON_Xform::IdentityTransformation;
    x[0][1] = 1.0;
    return x;
}

// Converts degrees to radians and rotates about the world z axis through the origin.
ON_Xform rotationZ(double degrees)
{
    return ON_Xform::RotationTransformation(degrees * M_PI / 180.0, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
}

// Gives each test a fresh document, builder and temporary folder. instance() looks up an object by
// name and casts it, so it must only be given names that were built as instances.
class InstanceHandlerTest : public ::testing::Test {
protected:
    const CRhinoInstanceObject& instance(const std::wstring& name)
    {
        return *CRhinoInstanceObject::Cast(&build.object(name));
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
};

// In a merged model an instance becomes a duplicate of the first template whose relative
// transform has no shear; a sheared one becomes a full node and a second template.
TEST_F(InstanceHandlerTest, MergedModelDuplicatesShearFreeInstances)
{
    // x1 is the transform of the first template; each duplicate's expected matrix is its own
    // transform times the inverse of its source's transform.
    const ON_Xform x1 = ON_Xform::TranslationTransformation(10, 0, 0);
    struct Case {
        const wchar_t* name;
        ON_Xform xform;
        const wchar_t* duplicateOf; // null: a full node
    };
    // Order matters, because each instance is compared only with templates made before it.
    // "sheared" becomes the second template. "sheared_and_moved" carries shear relative to
    // "first", but relative to "sheared" it is a pure translation, so it duplicates "sheared".
    const Case cases[] = {
        {L"first", x1, nullptr},
        {L"translated", ON_Xform::TranslationTransformation(20, 5, 0), L"first"},
        {L"rotated", ON_Xform::TranslationTransformation(0, 10, 0) * rotationZ(90), L"first"},
        {L"uniformly_scaled", ON_Xform::DiagonalTransformation(3.0), L"first"},
        {L"axis_scaled", ON_Xform::DiagonalTransformation(1, 2, 3), L"first"},
        {L"sheared", shear(), nullptr},
        {L"sheared_and_moved", ON_Xform::TranslationTransformation(5, 0, 0) * shear(), L"sheared"},
    };
    // Metres make the renderer factor 100 that rendererMatrix is given below.
    build.units(ON_UnitSystem::Meters).definition(L"Chair").mesh(L"seat").endDefinition();
    for (const Case& c : cases)
        build.instance(c.name, L"Chair", c.xform);

    auto model = startModel<Merged>(doc, dir / "m");
    for (const Case& c : cases)
        model->exportInstance(instance(c.name));
    const WrittenModel written = finishModel(*model, dir / "m");

    // Exactly one operation is written per instance, in export order, so operation i belongs to
    // case i.
    ASSERT_EQ(written.ops.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(ON_String(ON_wString(c.name)).str());
        const std::string id = objectIdText(build.object(c.name).Id());
        if (!c.duplicateOf) {
            const q7wire::NodeOp& node = written.node(i);
            EXPECT_EQ(node.id, id);
            EXPECT_EQ(node.meshes->size(), 1u);
            continue;
        }
        const q7wire::DuplicateOp& duplicate = written.duplicate(i);
        EXPECT_EQ(duplicate.sourceId, objectIdText(build.object(c.duplicateOf).Id()));
        EXPECT_EQ(duplicate.newId, id);
        EXPECT_TRUE(duplicate.flag);
        // Looks up the transform of the named source instance; the identity fallback is not
        // reached while every duplicateOf names a case.
        const ON_Xform source = [&] {
            for (const Case& s : cases)
                if (std::wstring(s.name) == c.duplicateOf)
                    return s.xform;
            return ON_Xform::IdentityTransformation;
        }();
        // Example for "translated": T(20,5,0) times the inverse of T(10,0,0) gives T(10,5,0), the
        // move from the first template to this instance.
        EXPECT_EQ(duplicate.matrix, rendererMatrix(c.xform * source.Inverse(), 100.0f));
    }
}

// A template stands for every instance of its definition, so an instance whose meshes take
// their material from the instance itself is never one.
TEST_F(InstanceHandlerTest, InstancesThatLendTheirMaterialAreAlwaysExportedInFull)
{
    // materialFromParent makes the shade mesh take its material from the instance, and both
    // instances carry Red, so neither can stand for the definition as a whole.
    build.material(L"Red").definition(L"Lamp").mesh(L"shade").materialFromParent().endDefinition()
        .instance(L"one", L"Lamp", ON_Xform::TranslationTransformation(1, 0, 0)).withMaterial(L"Red")
        .instance(L"two", L"Lamp", ON_Xform::TranslationTransformation(2, 0, 0)).withMaterial(L"Red");

    auto model = startModel<Merged>(doc, dir / "m");
    model->exportInstance(instance(L"one"));
    model->exportInstance(instance(L"two"));
    // Checked before finishModel: no template was recorded at all, not merely removed at the end.
    EXPECT_TRUE(model->instanceHandler->instanceTemplates.empty());
    const WrittenModel written = finishModel(*model, dir / "m");

    ASSERT_EQ(written.ops.size(), 2u);
    EXPECT_EQ(written.node(0).id, objectIdText(build.object(L"one").Id()));
    EXPECT_EQ(written.node(1).id, objectIdText(build.object(L"two").Id()));
}

// A shear-free instance of its own holds the definition's geometry in its own orientation and
// scale, bottom-centred, in a node at the world position of the instance's bottom centre.
TEST_F(InstanceHandlerTest, SeparateShearFreeInstanceIsBottomCentred)
{
    // X moves the instance, turns it a quarter-turn about z and scales it uniformly by 2.
    const ON_Xform X = ON_Xform::TranslationTransformation(10, 20, 30) * rotationZ(90) * ON_Xform::DiagonalTransformation(2.0);
    build.units(ON_UnitSystem::Meters).definition(L"Box").mesh(L"cube", unitCube()).endDefinition()
        .instance(L"box", L"Box", X);

    auto model = startModel<Sub>(doc, dir / "m");
    model->exportInstance(instance(L"box"));
    const WrittenModel written = finishModel(*model, dir / "m");

    // bc = (0.5, 0.5, 0); v = R·diag(L)·bc = (-1, 1, 0).
    const ON_Xform toBottomCentre = ON_Xform::TranslationTransformation(-1, 1, 0);
    ASSERT_EQ(written.ops.size(), 1u);
    const q7wire::NodeOp& node = written.node(0);
    EXPECT_EQ(node.id, objectIdText(build.object(L"box").Id()));
    // T(-1,1,0) times T(10,20,30) is a pure translation to (9,21,30), the world bottom centre; the
    // node itself carries no rotation or scale.
    EXPECT_EQ(node.matrix, rendererMatrix(toBottomCentre * ON_Xform::TranslationTransformation(10, 20, 30), 100.0f));
    ASSERT_EQ(node.meshes->size(), 1u);
    const auto& positions = node.meshes->front().positions;
    // x and y symmetric about zero and z starting at zero show that the mesh is bottom-centred. A
    // quarter-turn about z maps the square footprint's corners onto the same values, so only the
    // sets of values are checked.
    for (size_t i = 0; i < positions.size(); i += 3) {
        EXPECT_TRUE(positions[i] == -50.0f || positions[i] == 50.0f) << positions[i];
        EXPECT_TRUE(positions[i + 1] == -50.0f || positions[i + 1] == 50.0f) << positions[i + 1];
        EXPECT_TRUE(positions[i + 2] == 0.0f || positions[i + 2] == 100.0f) << positions[i + 2];
    }
    // instanceXform gives the placement of the bottom-centred geometry, toBottomCentre times X. It
    // is compared with a tolerance because a rotation by pi/2 leaves rounding in the matrix.
    const ON_Xform placement = model->instanceHandler->instanceXform(instance(L"box"));
    const ON_Xform expected = toBottomCentre * X;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(placement[r][c], expected[r][c], 1e-12) << r << "," << c;
}

// A sheared instance of its own keeps its world-space geometry and is placed by a translation to
// the bottom centre of its world box.
TEST_F(InstanceHandlerTest, SeparateShearedInstanceStaysInWorldSpace)
{
    // The shear is applied first, then a move of 3 in x.
    const ON_Xform X = ON_Xform::TranslationTransformation(3, 0, 0) * shear();
    build.units(ON_UnitSystem::Meters).definition(L"Box").mesh(L"cube", unitCube()).endDefinition()
        .instance(L"box", L"Box", X);

    auto model = startModel<Sub>(doc, dir / "m");
    model->exportInstance(instance(L"box"));
    const WrittenModel written = finishModel(*model, dir / "m");

    ASSERT_EQ(written.ops.size(), 1u);
    const q7wire::NodeOp& node = written.node(0);
    // An identity node matrix means the geometry is written already in world space.
    EXPECT_EQ(node.matrix, rendererMatrix(ON_Xform::IdentityTransformation, 100.0f));
    ON_Mesh world = unitCube();
    world.Transform(X);
    const ON_BoundingBox box = world.BoundingBox();
    const auto& positions = node.meshes->front().positions;
    // Positions are scaled back to metres with 0.01 and must lie inside the world box of the
    // sheared cube.
    for (size_t i = 0; i < positions.size(); i += 3)
        EXPECT_TRUE(box.IsPointIn(ON_3dPoint(positions[i], positions[i + 1], positions[i + 2]) * 0.01));

    const ON_BoundingBox instanceBox = instance(L"box").BoundingBox();
    // The placement is the bottom centre of the world box: the centre's x and y and the minimum's
    // z.
    const ON_Xform expected = ON_Xform::TranslationTransformation(instanceBox.Center().x, instanceBox.Center().y,
                                                                  instanceBox.Min().z);
    EXPECT_EQ(model->instanceHandler->instanceXform(instance(L"box")), expected);
}

TEST_F(InstanceHandlerTest, TheBaseHandlerExportsNothing)
{
    build.definition(L"Box").mesh(L"cube").endDefinition().instance(L"box", L"Box");
    auto model = startModel<Sub>(doc, dir / "m");
    Q7RhinoInstanceHandler base(model.get());
    // The inner handler checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                base.exportInstance(instance(L"box"));
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Q7RhinoInstanceHandler::exportInstance: NOT IMPLEMENTED!");
                throw;
            }
        },
        std::runtime_error);
    // The base handler returns the instance's own transform unchanged.
    EXPECT_EQ(base.instanceXform(instance(L"box")), instance(L"box").InstanceXform());
    // The model is still finished so that its session ends.
    finishModel(*model, dir / "m");
}

} // namespace

namespace {

// A definition template holds the definition bottom-centred; instances become duplicates of it,
// and the auxiliary node is deleted when the model ends.
TEST_F(InstanceHandlerTest, DefinitionTemplateIsDuplicatedAndRemovedAtTheEnd)
{
    const ON_Xform X = ON_Xform::TranslationTransformation(4, 0, 0) * rotationZ(90);
    build.units(ON_UnitSystem::Meters).definition(L"Box").mesh(L"cube", unitCube()).endDefinition()
        .instance(L"box", L"Box", X);
    const CRhinoInstanceDefinition& definition = *instance(L"box").InstanceDefinition();

    auto model = startModel<Merged>(doc, dir / "m");
    // Called twice; the count of three operations below shows that the second call writes nothing.
    model->instanceHandler->exportInstanceDefinition(definition);
    model->instanceHandler->exportInstanceDefinition(definition);
    model->exportInstance(instance(L"box"));
    const WrittenModel written = finishModel(*model, dir / "m");

    // Operation 0 is the template node, 1 is the instance's duplicate and 2 deletes the template
    // at the end.
    ASSERT_EQ(written.ops.size(), 3u) << "one template, one duplicate, one removal";
    const q7wire::NodeOp& node = written.node(0);
    EXPECT_EQ(node.id, objectIdText(definition.Id()));
    // The template node is written with the flag false, whereas duplicates in the merged test
    // carry true.
    EXPECT_FALSE(node.flag);
    // Starts at index 2 and steps by 3 to visit only z components, which must not be negative for
    // a bottom-centred template.
    for (size_t i = 2; i < node.meshes->front().positions.size(); i += 3)
        EXPECT_GE(node.meshes->front().positions[i], 0.0f);
    const q7wire::DuplicateOp& duplicate = written.duplicate(1);
    EXPECT_EQ(duplicate.sourceId, objectIdText(definition.Id()));
    // T(0.5,0.5,0) undoes the template's shift to its bottom centre, then X places the instance.
    EXPECT_EQ(duplicate.matrix, rendererMatrix(X * ON_Xform::TranslationTransformation(0.5, 0.5, 0), 100.0f));
    // The deletion names the definition's id, and the handler's template list is empty afterwards.
    EXPECT_EQ(std::get<q7wire::DeleteOp>(written.ops[2]).id, objectIdText(definition.Id()));
    EXPECT_TRUE(model->instanceHandler->instanceTemplates.empty());
}

} // namespace
