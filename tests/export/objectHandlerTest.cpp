/*
 * Tests how the object handler turns one document mesh into wire mesh data. Texture coordinates
 * follow the diffuse texture's projection mode with v negated. Normals pass through the transform,
 * positions are scaled to centimetres, and missing normals are computed. A mapping-channel texture
 * takes its coordinates from the object's mapping. send() builds a model, adds the mesh in a node
 * of its own, finishes the model and returns the first mesh written. Parameterized suites run each
 * rule over a table of named cases.
 */
#include "export/q7RhinoObjectHandler.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "IdentityMatrix.h"
#include "LogCapture.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkTexture.h"
#include "TempDir.h"
#include "rhinoSdkApp.h"
#include "logging/q7LogFormatters.h"

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;
using Usage = CRhRdkMaterial::ChildSlotUsage;
using Mode = CRhRdkTexture::ProjectionModes;

// One triangle with normals and texture coordinates of its own.
ON_Mesh texturedTriangle()
{
    // The third corner is raised in z, yet every normal is set to (0,0,1), so the normals that
    // arrive are the given ones and not recomputed; the distinct coordinates make kOwn
    // recognisable.
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(0, 0, 0));
    mesh.SetVertex(1, ON_3dPoint(2, 0, 0));
    mesh.SetVertex(2, ON_3dPoint(0, 3, 1));
    for (int i = 0; i < 3; ++i)
        mesh.SetVertexNormal(i, ON_3dVector(0, 0, 1));
    mesh.SetTextureCoord(0, 0.1, 0.2);
    mesh.SetTextureCoord(1, 0.3, 0.4);
    mesh.SetTextureCoord(2, 0.5, 0.6);
    mesh.SetTriangle(0, 0, 1, 2);
    return mesh;
}

// With a mode, the material gets a diffuse texture with that projection and a local mapping
// transform; without one, it has no texture.
std::shared_ptr<CRhRdkBasicMaterial> materialWithDiffuse(std::optional<Mode> mode)
{
    auto material = std::make_shared<CRhRdkBasicMaterial>();
    material->SetInstanceId(ON_CreateId());
    material->SetInstanceName(L"Paint");
    if (mode) {
        auto texture = std::make_shared<CRhRdkTexture>();
        texture->SetProjectionMode(*mode);
        texture->SetLocalMappingTransform(ON_Xform::DiagonalTransformation(2, 3, 1));
        material->SetTextureForUsage(Usage::Diffuse, texture);
    }
    return material;
}

class ObjectHandlerTest : public ::testing::Test {
protected:
    // Sends one mesh through the exporter inside a node of its own and reads back what arrived.
    q7wire::MeshData send(ON_Mesh mesh, const CRhRdkMaterial* material, const ON_Xform& xform)
    {
        // Every call starts a new model in dir/m.
        auto model = startModel<Sub>(doc, dir / "m");
        MaxBeginNode(model->session, L"node", kIdentity, true);
        model->addMeshXform(build.object(L"object"), mesh, material, xform);
        MaxEndNode(model->session);
        WrittenModel written = finishModel(*model, dir / "m");
        // Returns the first mesh of operation 0; std::get throws if that operation is not a node.
        return std::move(std::get<q7wire::NodeOp>(written.ops.at(0)).meshes->at(0));
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
};

struct UvCase {
    const char* name;
    bool material;
    std::optional<Mode> mode;
    // Expected (u, v) of the three corners before v is negated; nullopt: from WcsBoxMapping.
    std::optional<std::array<float, 6>> uv;
};

// Lets the test framework print a case by its name.
void PrintTo(const UvCase& c, std::ostream* os) { *os << c.name; }

class TextureCoordinates : public ObjectHandlerTest, public ::testing::WithParamInterface<UvCase> {};

TEST_P(TextureCoordinates, FollowTheDiffuseTexturesProjectionWithVNegated)
{
    const UvCase& c = GetParam();
    build.units(ON_UnitSystem::Meters).mesh(L"object", texturedTriangle());
    // A null material stands for a mesh without a material.
    const auto material = c.material ? materialWithDiffuse(c.mode) : nullptr;
    const q7wire::MeshData mesh = send(texturedTriangle(), material.get(), ON_Xform::IdentityTransformation);

    ASSERT_EQ(mesh.uvs.size(), 6u);
    std::array<float, 6> expected{};
    if (c.uv) {
        expected = *c.uv;
    } else {
        const auto* texture = dynamic_cast<const CRhRdkTexture*>(material->GetTextureForUsage(Usage::Diffuse));
        const ON_Mesh source = texturedTriangle();
        for (int i = 0; i < 3; ++i) {
            const ON_3fPoint& v = source.m_V[i];
            const ON_3dPoint p = texture->WcsBoxMapping(ON_3dPoint(v.x, v.y, v.z), ON_3dVector(0, 0, 1));
            expected[2 * i] = static_cast<float>(p.x);
            expected[2 * i + 1] = static_cast<float>(p.y);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i], expected[2 * i]) << "corner " << i;
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i + 1], -expected[2 * i + 1]) << "corner " << i;
        // v is negated even when it is zero.
        EXPECT_EQ(std::signbit(mesh.uvs[2 * i + 1]), !std::signbit(expected[2 * i + 1])) << "corner " << i;
    }
}

// kOwn is the triangle's own coordinates; kZero is expected where the mode gives no coordinates.
constexpr std::array<float, 6> kOwn = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
constexpr std::array<float, 6> kZero = {0, 0, 0, 0, 0, 0};

// Cases without a material, without a texture or with a mapping channel that has no mapping keep
// the mesh's own coordinates. In world_xy, u and v equal the corners' x and y, for example (2,0)
// and (0,3). View, environment, screen and unknown modes give zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureCoordinates,
    ::testing::Values(UvCase{"no_material", false, std::nullopt, kOwn},
                      UvCase{"no_diffuse_texture", true, std::nullopt, kOwn},
                      UvCase{"mapping_channel_without_mapping", true, Mode::MappingChannel, kOwn},
                      UvCase{"world_xy", true, Mode::Wcs, std::array<float, 6>{0, 0, 2, 0, 0, 3}},
                      UvCase{"world_box", true, Mode::WcsBox, std::nullopt},
                      UvCase{"view", true, Mode::View, kZero},
                      UvCase{"environment", true, Mode::Emap, kZero},
                      UvCase{"screen", true, Mode::Screen, kZero},
                      UvCase{"unknown_mode", true, static_cast<Mode>(9), kZero}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct NormalCase {
    const char* name;
    ON_Xform xform;
    ON_3fVector normal;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class Normals : public ObjectHandlerTest, public ::testing::WithParamInterface<NormalCase> {};

// Normals go through the surface-normal transform times its determinant, then are unitized: a
// mirror turns them round.
TEST_P(Normals, FollowTheNormalTransformTimesItsDeterminant)
{
    const NormalCase& c = GetParam();
    build.units(ON_UnitSystem::Meters).mesh(L"object", texturedTriangle());
    // No material, so only the transform affects the normals.
    const q7wire::MeshData mesh = send(texturedTriangle(), nullptr, c.xform);
    ASSERT_EQ(mesh.normals.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mesh.normals[3 * i], c.normal.x, 1e-6f);
        EXPECT_NEAR(mesh.normals[3 * i + 1], c.normal.y, 1e-6f);
        EXPECT_NEAR(mesh.normals[3 * i + 2], c.normal.z, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normals,
    ::testing::Values(
        NormalCase{"identity", ON_Xform::IdentityTransformation, ON_3fVector(0, 0, 1)},
        NormalCase{"moved_and_scaled", ON_Xform::TranslationTransformation(5, 6, 7) * ON_Xform::DiagonalTransformation(2, 3, 4),
                   ON_3fVector(0, 0, 1)},
        NormalCase{"quarter_turn_about_x",
                   ON_Xform::RotationTransformation(M_PI / 2, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0)),
                   ON_3fVector(0, -1, 0)},
        NormalCase{"mirror_in_z", ON_Xform::DiagonalTransformation(1, 1, -1), ON_3fVector(0, 0, 1)},
        NormalCase{"mirror_in_x", ON_Xform::DiagonalTransformation(-1, 1, 1), ON_3fVector(0, 0, -1)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ObjectHandlerTest, PositionsAreTransformedThenScaledToCentimetres)
{
    // Millimetre units make one model unit a tenth of a centimetre.
    build.units(ON_UnitSystem::Millimeters).mesh(L"object", texturedTriangle());
    const q7wire::MeshData mesh = send(texturedTriangle(), nullptr, ON_Xform::TranslationTransformation(10, 20, 30));
    // Corner (2,0,0) moved by (10,20,30) is (12,20,30) mm, which is (1.2,2,3) cm; corner (0,3,1)
    // gives (1,2.3,3.1).
    const float expected[9] = {1, 2, 3, 1.2f, 2, 3, 1, 2.3f, 3.1f};
    ASSERT_EQ(mesh.positions.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(mesh.positions[i], expected[i]) << i;
}

// A mesh without normals would end the model; it gets computed normals and a warning instead.
TEST_F(ObjectHandlerTest, MissingNormalsAreComputedWithAWarning)
{
    // triangle() has no vertex normals.
    build.units(ON_UnitSystem::Meters).mesh(L"object", triangle());
    q7test::LogCapture log;
    const q7wire::MeshData mesh = send(triangle(), nullptr, ON_Xform::IdentityTransformation);
    ASSERT_EQ(mesh.normals.size(), 9u);
    // The computed normal of a flat triangle has z magnitude 1, whichever way it faces.
    EXPECT_FLOAT_EQ(std::fabs(mesh.normals[2]), 1.0f);
    EXPECT_TRUE(log.contains("[warning] Mesh of object " + fmt::format("{}", build.object(L"object").Id()) +
                             " has 0 normals for 3 vertices: normals computed"));
}

} // namespace

namespace {

struct ChannelCase {
    const char* name;
    int objectChannel; // the object's only mapping channel; the texture asks for channel 1
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class MappingChannel : public ObjectHandlerTest, public ::testing::WithParamInterface<ChannelCase> {};

// A mapping-channel texture takes the coordinates that the object's mapping gives the mesh: of
// its own channel, else of the first channel whose mapping the document knows.
TEST_P(MappingChannel, RecomputesTheCoordinatesFromTheObjectsMapping)
{
    const ChannelCase& c = GetParam();
    const ON_Xform objectXform = ON_Xform::TranslationTransformation(0.5, 0, 0);
    // Registers a plane mapping and maps the object with it, on the case's channel and with
    // objectXform.
    build.units(ON_UnitSystem::Meters)
        .mapping(L"plane", "plane")
        .mesh(L"object", texturedTriangle())
        .mapped(RhinoApp().GetDefaultRenderApp(), c.objectChannel, L"plane", objectXform);
    // The texture asks for its coordinates through a mapping channel.
    const auto material = materialWithDiffuse(Mode::MappingChannel);
    const q7wire::MeshData mesh = send(texturedTriangle(), material.get(), ON_Xform::IdentityTransformation);

    ON_Mesh expected = texturedTriangle();
#if Q7_RHINO_VERSION >= 7
    const auto& table = doc.m_texture_mapping_table;
    ASSERT_TRUE(expected.SetTextureCoordinatesEx(table[table.FindTextureMapping(build.mappingId(L"plane"), true)],
                                                 &objectXform, false, true));
#else
    // Rhino 6 cannot apply the mapping: the mesh keeps its own coordinates.
    ASSERT_EQ(mesh.uvs.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i], expected.m_T[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i + 1], -expected.m_T[i].y) << "corner " << i;
    }
    return;
#endif
    ASSERT_EQ(mesh.uvs.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i], expected.m_T[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(mesh.uvs[2 * i + 1], -expected.m_T[i].y) << "corner " << i;
    }
    // Corner 1's u must differ from the mesh's own 0.3, showing that the coordinates were
    // recomputed.
    EXPECT_NE(mesh.uvs[2], 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MappingChannel,
                         ::testing::Values(ChannelCase{"own_channel", 1}, ChannelCase{"fallback_channel", 2}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
