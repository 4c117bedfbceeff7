// The mesh half of the render builder: what one sendMesh hands to Q7Plugin, read back from the
// call journal.
#include "sync/q7RhRenderBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "DocumentBuilder.h"
#include "LogCapture.h"
#include "MaterialJournal.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkUuid.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkMeshObject.h"

using nlohmann::json;
using Mode = CRhRdkTexture::ProjectionModes;
using Stat = Q7::Stats::TextureMapping;

namespace {

// Builds a quad from four given corners, each with a +z normal, and one four-sided face.
ON_Mesh quad(ON_3fPoint a, ON_3fPoint b, ON_3fPoint c, ON_3fPoint d)
{
    ON_Mesh mesh;
    for (const auto& p : {a, b, c, d}) {
        mesh.m_V.Append(p);
        mesh.m_N.Append(ON_3fVector(0, 0, 1));
    }
    ON_MeshFace face;
    face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = 2, face.vi[3] = 3;
    mesh.m_F.Append(face);
    return mesh;
}

// Builds a basic material "Tiles" with a fixed id. Its diffuse texture uses the given projection
// mode and mapping channel.
std::shared_ptr<CRhRdkBasicMaterial> textured(Mode mode, int channel = 1)
{
    auto material = std::make_shared<CRhRdkBasicMaterial>();
    material->SetInstanceName(L"Tiles");
    material->SetInstanceId(ON_UuidFromString("7e110000-0000-0000-0000-000000000001"));
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetFilename(L"/t/tiles.png");
    texture->SetProjectionMode(mode);
    texture->SetMappingChannel(channel);
    material->SetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse, texture);
    return material;
}

// Arrays as the journal shows them; an empty array may come as null.
std::vector<float> floats(const json& values) { return values.is_null() ? std::vector<float>() : values.get<std::vector<float>>(); }
std::vector<int> ints(const json& values) { return values.is_null() ? std::vector<int>() : values.get<std::vector<int>>(); }

class RenderBuilderMeshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        q7plugin::testing::setJournalEnabled(true);
        session = CreateSession();
    }
    void TearDown() override
    {
        builder.reset();
        DestroySession(session);
    }

    RhinoRenderBuilder& renderBuilder()
    {
        // The builder is made on first use. build.done() finishes the document first, so each test
        // adds its objects and mappings before the builder exists.
        if (!builder) {
            build.done();
            builder = std::make_unique<RhinoRenderBuilder>(&doc, session);
            // The callbacks record every statistic and count multi-channel reports for the checks.
            builder->statsCallback = [this](Stat s) { stats.push_back(s); };
            builder->multiChannelCallback = [this] { ++multiChannel; };
        }
        return *builder;
    }

    // The arguments of every MaxAddIndexTriangles call of the session, in order.
    std::vector<json> sentMeshes() const
    {
        // Calls are filtered by this session's number, since the journal holds calls from every
        // session.
        std::vector<json> out;
        const uint64_t number = q7plugin::testing::sessionNumber(session);
        for (const auto& e : q7plugin::testing::journal())
            if (e.session == number && e.function == "MaxAddIndexTriangles")
                out.push_back(e.args);
        return out;
    }
    json send(const std::wstring& object, const ON_Mesh& mesh, const CRhRdkMaterial* material = nullptr)
    {
        // Sends the mesh for the named object and returns that send's arguments, which belong to
        // the last MaxAddIndexTriangles call.
        ON_MeshWrapper wrapper(&mesh);
        renderBuilder().sendMesh(build.object(object), wrapper, material);
        return sentMeshes().back();
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    SessionHandle session = nullptr;
    std::unique_ptr<RhinoRenderBuilder> builder;
    std::vector<Stat> stats;
    int multiChannel = 0;
};

TEST_F(RenderBuilderMeshes, FacesBecomeTriangles)
{
    build.mesh(L"m");
    // outside is the triangle plus a face naming vertex 7 of three vertices, then a copy of the
    // good face.
    ON_Mesh outside = triangle();
    ON_MeshFace bad;
    bad.vi[0] = 0, bad.vi[1] = 1, bad.vi[2] = 7, bad.vi[3] = 7;
    outside.m_F.Append(bad);
    outside.m_F.Append(outside.m_F[0]);
    ON_Mesh negative = triangle();
    negative.m_F.Append(negative.m_F[0]);
    // In negative the first face names vertex -1, while its copy stays valid.
    negative.m_F[0].vi[0] = -1;
    ON_Mesh triangles = triangle();
    triangles.m_F.Append(triangles.m_F[0]);
    // A face whose last two indices repeat is a triangle and yields three indices.
    triangles.m_F[1].vi[0] = 2, triangles.m_F[1].vi[1] = 1, triangles.m_F[1].vi[2] = triangles.m_F[1].vi[3] = 0;

    const struct {
        const char* what;
        ON_Mesh mesh;
        std::vector<int> indices;
    } cases[] = {
        {"equal diagonals: a-c", quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}), {0, 1, 2, 0, 2, 3}},
        {"b-d shorter", quad({0, 0, 0}, {1, -0.2f, 0}, {2, 0, 0}, {1, 0.2f, 0}), {1, 2, 3, 1, 3, 0}},
        {"a-c shorter", quad({0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}), {0, 1, 2, 0, 2, 3}},
        {"triangles only, in face order", triangles, {0, 1, 2, 2, 1, 0}},
        {"a face outside the vertices is left out", outside, {0, 1, 2, 0, 1, 2}},
        {"a negative index is outside too", negative, {0, 1, 2}},
        {"no face", ON_Mesh(), {}},
    };
    q7test::LogCapture log;
    // Quads split along the shorter diagonal, a-c on a tie. In the b-d case a-c is 2 long and b-d
    // only 0.4, so the triangles are (1, 2, 3) and (1, 3, 0).
    for (const auto& c : cases) {
        const json args = send(L"m", c.mesh);
        EXPECT_EQ(ints(args["indices"]), c.indices) << c.what;
        // The vertex count is the mesh's own, even when faces are dropped.
        EXPECT_EQ(args["vertexCount"], c.mesh.VertexCount()) << c.what;
        EXPECT_EQ(args["materialKey"], "_0000") << c.what;
    }
    // Only outside and negative have a bad face, and each logs one warning.
    EXPECT_EQ(log.linesWith("[warning]").size(), 2u) << "one warning for each mesh with a bad face";
    EXPECT_EQ(log.linesWith("1 faces name vertices").size(), 2u);
}

TEST_F(RenderBuilderMeshes, PositionsInCentimetres)
{
    // A custom unit of length zero.
    ON_UnitSystem zero(ON::LengthUnitSystem::CustomUnits);
    zero.SetCustomUnitSystem(0.0);
    const struct {
        ON_UnitSystem units;
        float factor;
    } cases[] = {
        {ON_UnitSystem::Millimeters, 0.1f},
        {ON_UnitSystem::Meters, 100.0f},
        {zero, 100.0f},
    };
    for (const auto& c : cases) {
        CRhinoDoc unitDoc;
        DocumentBuilder unitBuild(unitDoc);
        // Each units case needs its own document and builder, while the session is shared.
        unitBuild.units(c.units).mesh(L"m");
        RhinoRenderBuilder b(&unitDoc, session);
        const ON_Mesh mesh = triangle();
        ON_MeshWrapper wrapper(&mesh);
        b.sendMesh(unitBuild.object(L"m"), wrapper, nullptr);
        // Millimetres give 0.1 and metres 100, and the zero-length custom unit also gives 100. The
        // triangle's corners at 0 and 1 come out as 0 and the factor.
        EXPECT_EQ(b.unitScale(), c.factor);
        EXPECT_EQ(floats(sentMeshes().back()["positions"]),
                  (std::vector<float>{0, 0, 0, c.factor, 0, 0, 0, c.factor, 0}));
    }
}

TEST_F(RenderBuilderMeshes, TextureCoordinatesByProjection)
{
    const ON_UUID app = RhinoApp().GetDefaultRenderApp();
    build.mapping(L"plane", "plane").mapping(L"box", "box")
        .mesh(L"mapped").mapped(app, 1, L"plane")
        .mesh(L"unmapped")
        .mesh(L"other channel").mapped(app, 4, L"box");
    ON_Mesh cube = unitCube();
    const ON_UUID planeId = build.mappingId(L"plane");
    const ON_UUID boxId = build.mappingId(L"box");
    // Applies the document mapping with this id to a copy of the cube and flattens the coordinates
    // as (u, -v), the form in which they are sent. It goes unused on Rhino 6.
    [[maybe_unused]] auto mapped = [&](const ON_UUID& id) {
        ON_Mesh copy = cube;
        const auto& table = doc.m_texture_mapping_table;
        copy.SetTextureCoordinatesEx(table[table.FindTextureMapping(id, true)], nullptr, false, true);
        std::vector<float> uv;
        for (int i = 0; i < copy.m_T.Count(); ++i)
            uv.insert(uv.end(), {copy.m_T[i].x, -copy.m_T[i].y});
        return uv;
    };
    // The cube's own coordinates, with v negated.
    auto own = [&] {
        std::vector<float> uv;
        for (int i = 0; i < cube.m_T.Count(); ++i)
            uv.insert(uv.end(), {cube.m_T[i].x, -cube.m_T[i].y});
        return uv;
    };
#if Q7_RHINO_VERSION == 6
    // Rhino 6 cannot apply a mapping: the mesh keeps its coordinates, the mapping is still counted.
    auto fromMapping = [&](const ON_UUID&) { return own(); };
#else
    auto fromMapping = mapped;
#endif
    // Collects per-vertex coordinates from f, again as (u, -v).
    auto each = [&](auto f) {
        std::vector<float> uv;
        for (int i = 0; i < cube.m_V.Count(); ++i) {
            const auto [u, v] = f(i);
            uv.insert(uv.end(), {u, -v});
        }
        return uv;
    };
    auto wcsBox = textured(Mode::WcsBox);
    const auto* wcsBoxTexture =
        dynamic_cast<const CRhRdkTexture*>(wcsBox->GetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse));

    // Channel mode applies the object's mapping: the plane on channel 1. An object without a
    // mapping keeps its own coordinates, and one mapped only on channel 4 gets the box mapping
    // although the texture asks for channel 1. Wcs takes x and y, and WcsBox uses the texture's
    // box mapping with each vertex normal. Environment, screen and view send zeros, with view
    // reporting no statistic. Without a material the object's mapping is not applied.
    const struct {
        const char* what;
        const wchar_t* object;
        std::shared_ptr<CRhRdkMaterial> material;
        std::vector<float> uv;
        std::vector<Stat> stats;
    } cases[] = {
        {"mapping channel found", L"mapped", textured(Mode::MappingChannel), fromMapping(planeId), {Stat::PlaneMapping}},
        {"no mapping", L"unmapped", textured(Mode::MappingChannel), own(), {}},
        {"another channel's mapping", L"other channel", textured(Mode::MappingChannel), fromMapping(boxId), {Stat::BoxMapping}},
        {"world xy", L"unmapped", textured(Mode::Wcs),
         each([&](int i) { return std::pair{cube.m_V[i].x, cube.m_V[i].y}; }), {Stat::Wcs}},
        {"environment", L"unmapped", textured(Mode::Emap), std::vector<float>(48, 0.0f), {Stat::Emap}},
        {"world box", L"unmapped", wcsBox,
         each([&](int i) {
             const ON_3fPoint& v = cube.m_V[i];
             const ON_3fVector& n = cube.m_N[i];
             const ON_3dPoint p = wcsBoxTexture->WcsBoxMapping(ON_3dPoint(v.x, v.y, v.z), ON_3dVector(n.x, n.y, n.z));
             return std::pair{float(p.x), float(p.y)};
         }),
         {Stat::WcsBox}},
        {"screen", L"unmapped", textured(Mode::Screen), std::vector<float>(48, 0.0f), {Stat::Screen}},
        {"view (any other mode)", L"unmapped", textured(Mode::View), std::vector<float>(48, 0.0f), {}},
        {"no material", L"mapped", nullptr, own(), {}},
    };
    for (const auto& c : cases) {
        stats.clear();
        const json args = send(c.object, cube, c.material.get());
        const std::vector<float> sent = floats(args["uvs"]);
        ASSERT_EQ(sent.size(), c.uv.size()) << c.what;
        // The 48 zeros are 24 cube vertices times two. For all-zero expectations the sign bit is
        // checked too: each v is -0, so v is negated even when it is zero.
        const bool allZero = std::all_of(c.uv.begin(), c.uv.end(), [](float x) { return x == 0.0f; });
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_FLOAT_EQ(sent[i], c.uv[i]) << c.what << " at " << i;
            if (allZero) {
                EXPECT_EQ(std::signbit(sent[i]), i % 2 == 1) << c.what << ": (0, -0) at " << i;
            }
        }
        EXPECT_EQ(stats, c.stats) << c.what;
    }
    // No object in this test has more than one mapping channel.
    EXPECT_EQ(multiChannel, 0);
}

#if Q7_RHINO_VERSION >= 7
TEST_F(RenderBuilderMeshes, SameWrapperTwiceGivesTheSameCoordinates)
{
    const ON_UUID app = RhinoApp().GetDefaultRenderApp();
    build.mapping(L"sphere", "sphere").mesh(L"m").mapped(app, 1, L"sphere");
    const ON_Mesh cube = unitCube();
    ON_MeshWrapper wrapper(&cube);
    auto material = textured(Mode::MappingChannel);
    // The first send puts the mapped copy into wrapper.modified.
    renderBuilder().sendMesh(build.object(L"m"), wrapper, material.get());
    ASSERT_TRUE(wrapper.modified) << "the coordinates went into a copy";
    const ON_Mesh* copy = wrapper.modified.get();
    renderBuilder().sendMesh(build.object(L"m"), wrapper, material.get());
    // The second send reuses that same copy instead of mapping again.
    EXPECT_EQ(wrapper.modified.get(), copy);

    const auto meshes = sentMeshes();
    ASSERT_EQ(meshes.size(), 2u);
    // Corner by corner the two sends are the same triangles with the same coordinates (applying
    // the mapping again may leave spare seam vertices that no triangle uses).
    auto corners = [](const json& args) {
        const auto positions = floats(args["positions"]), uv = floats(args["uvs"]);
        std::vector<std::array<float, 5>> out;
        for (int i : ints(args["indices"]))
            out.push_back({positions[3 * i], positions[3 * i + 1], positions[3 * i + 2], uv[2 * i], uv[2 * i + 1]});
        return out;
    };
    EXPECT_EQ(corners(meshes[0]), corners(meshes[1]));
    // The copy has more vertices than the cube's 24, because the mapping's seam got vertices of
    // its own.
    EXPECT_GT(meshes[0]["vertexCount"].get<int>(), cube.VertexCount()) << "the seam got vertices of its own";
    EXPECT_EQ(cube.VertexCount(), 24) << "the document's mesh is left as it was";
    // The original mesh keeps its own coordinates.
    EXPECT_EQ(cube.m_T[1].x, 1.0f);
}
#else
TEST_F(RenderBuilderMeshes, AMappedMeshIsSentWithItsOwnCoordinates)
{
    const ON_UUID app = RhinoApp().GetDefaultRenderApp();
    build.mapping(L"sphere", "sphere").mesh(L"m").mapped(app, 1, L"sphere");
    const ON_Mesh cube = unitCube();
    ON_MeshWrapper wrapper(&cube);
    auto material = textured(Mode::MappingChannel);
    renderBuilder().sendMesh(build.object(L"m"), wrapper, material.get());
    // On Rhino 6 no copy is made, and the cube's own coordinates are sent with v negated. The
    // sphere mapping is still counted.
    EXPECT_FALSE(wrapper.modified) << "nothing to copy the mesh for";
    const auto meshes = sentMeshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]["vertexCount"].get<int>(), cube.VertexCount());
    const auto uv = floats(meshes[0]["uvs"]);
    for (int i = 0; i < cube.VertexCount(); ++i) {
        EXPECT_EQ(uv[2 * i], cube.m_T[i].x) << i;
        EXPECT_EQ(uv[2 * i + 1], -cube.m_T[i].y) << i;
    }
    EXPECT_EQ(stats, (std::vector<Stat>{Stat::SphereMapping}));
}
#endif

TEST_F(RenderBuilderMeshes, MaterialGoesFirstAndNamesTheMesh)
{
    build.mesh(L"m");
    auto material = textured(Mode::Wcs);
    const json args = send(L"m", triangle(), material.get());
    // The mesh carries the material's key, Tiles_7e11.
    EXPECT_EQ(args["materialKey"], "Tiles_7e11");
    const uint64_t number = q7plugin::testing::sessionNumber(session);
    std::vector<std::string> order;
    for (const auto& e : q7plugin::testing::journal())
        if (e.session == number && (e.function == "Q7AddMaterial" || e.function == "MaxAddIndexTriangles"))
            order.push_back(e.function);
    // The material's Q7AddMaterial call comes before the mesh call that names it.
    EXPECT_EQ(order, (std::vector<std::string>{"Q7AddMaterial", "MaxAddIndexTriangles"}));
}

TEST_F(RenderBuilderMeshes, MissingNormalsAndMirroringTransforms)
{
    build.mesh(L"m");
    // Without normals: a triangulated copy is sent, with zero normals.
    ON_Mesh square = quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    // With its normals removed, the quad is sent as a triangulated copy. Four vertices give 12
    // zero normal components, and one quad gives 6 indices.
    square.m_N.Empty();
    ON_MeshWrapper bare(&square);
    renderBuilder().sendMesh(build.object(L"m"), bare, nullptr);
    ASSERT_TRUE(bare.modified);
    json args = sentMeshes().back();
    EXPECT_EQ(floats(args["normals"]), std::vector<float>(12, 0.0f));
    EXPECT_EQ(ints(args["indices"]).size(), 6u);

    // A mirror in x: positions mirrored and scaled, normals turned to face outwards again.
    const ON_Xform mirror = ON_Xform::DiagonalTransformation(-2, 1, 1);
    ON_Mesh tilted = triangle();
    for (int i = 0; i < 3; ++i)
        tilted.m_N.Append(ON_3fVector(0.6f, 0, 0.8f));
    ON_MeshWrapper wrapper(&tilted);
    renderBuilder().sendMesh(build.object(L"m"), wrapper, nullptr, mirror);
    args = sentMeshes().back();
    const float cm = renderBuilder().unitScale();
    // x is scaled by -2, and every coordinate by the unit scale.
    EXPECT_EQ(floats(args["positions"]), (std::vector<float>{0, 0, 0, -2 * cm, 0, 0, 0, cm, 0}));
    ON_Xform normalXform;
    // The expected normal is transformed by the surface normal transform, reversed because the
    // determinant is negative, then unitized.
    const double d = mirror.GetSurfaceNormalXform(normalXform);
    ASSERT_LT(d, 0);
    ON_3dVector expected(0.6, 0, 0.8);
    expected.Transform(normalXform);
    expected = -expected;
    expected.Unitize();
    const std::vector<float> normals = floats(args["normals"]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(normals[3 * i], float(expected.x));
        EXPECT_FLOAT_EQ(normals[3 * i + 1], float(expected.y));
        EXPECT_FLOAT_EQ(normals[3 * i + 2], float(expected.z));
    }
}

TEST_F(RenderBuilderMeshes, TwoMappingChannelsAreReportedPerSend)
{
    const ON_UUID app = RhinoApp().GetDefaultRenderApp();
    build.mapping(L"plane", "plane").mapping(L"box", "box")
        .mesh(L"two").mapped(app, 1, L"plane").mapped(app, 2, L"box")
        .mesh(L"one").mapped(app, 1, L"plane");
    const ON_Mesh mesh = triangle();
    send(L"two", mesh);
    send(L"one", mesh);
    send(L"two", mesh);
    // two has two mapping channels and is sent twice, while one has only one. That makes 2
    // reports, one per send of a multi-channel object.
    EXPECT_EQ(multiChannel, 2);
}

TEST_F(RenderBuilderMeshes, ObjectOutsideADocumentIsAnError)
{
    build.mesh(L"m");
    const ON_Mesh mesh = triangle();
    // A mesh object that was never added to a document. sendMesh throws before anything is sent.
    CRhinoMeshObject loose(mesh);
    ON_MeshWrapper wrapper(&mesh);
    auto material = textured(Mode::MappingChannel);
    try {
        renderBuilder().sendMesh(loose, wrapper, material.get());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Object has not been attached to document!");
    }
    EXPECT_TRUE(sentMeshes().empty());
}

} // namespace

#include "SyncSessionTest.h"

namespace {

// Identity matrix for the node; on the diagonal it reads the same row- or column-major.
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(SyncSessionTest, SentMeshesReachTheRendererAsTheDocumentHoldsThem)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    // Millimetres scale positions by 0.1. "Brick/Red" has a diffuse texture and the box uses that
    // material, while plain has none.
    build.units(ON_UnitSystem::Millimeters)
        .renderMaterial(L"Brick/Red")
        .texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, {L"brick.png"})
        .mesh(L"box").withMaterial(L"Brick/Red")
        .mesh(L"plain", triangle());
    const CRhRdkMaterial& brick = build.rdkMaterial(L"Brick/Red");
    RhinoRenderBuilder builder(&doc, session);
    builder.multiChannelCallback = [] {};

    const ON_Mesh cube = unitCube();
    const ON_Mesh tri = triangle();
    // Both meshes go into one node between MaxBeginNode and MaxEndNode, each of which must return
    // 0.
    ASSERT_EQ(MaxBeginNode(session, L"bucket", kIdentityMatrix, true), 0);
    ON_MeshWrapper first(&cube), second(&tri);
    builder.sendMesh(build.object(L"box"), first, &brick);
    builder.sendMesh(build.object(L"plain"), second, nullptr);
    ASSERT_EQ(MaxEndNode(session), 0);

    const nlohmann::json scene = sendAndDump();
    ASSERT_TRUE(scene.is_object());
    ASSERT_EQ(scene["nodes"].size(), 1u);
    // The dumped scene holds one node with both meshes in send order.
    const auto& meshes = scene["nodes"][0]["meshes"];
    ASSERT_EQ(meshes.size(), 2u);
    // The key is built the converter's way: slash to at sign, an underscore, then the first four
    // characters of the id.
    const std::string key = "Brick@Red_" + ON_String(CRhRdkUuid(brick.InstanceId()).String(4)).str();
    EXPECT_EQ(meshes[0]["material"], key);
    EXPECT_EQ(meshes[1]["material"], "_0000");

    const struct {
        const ON_Mesh& mesh;
        int triangles;
    } expected[] = {{cube, 12}, {tri, 1}};
    for (size_t m = 0; m < 2; ++m) {
        const ON_Mesh& held = expected[m].mesh;
        // The cube has 12 triangles, two for each of its six faces, and the triangle has 1.
        EXPECT_EQ(meshes[m]["triangleCount"], expected[m].triangles);
        const auto positions = meshes[m]["positions"].get<std::vector<float>>();
        ASSERT_EQ(positions.size(), size_t(3 * held.VertexCount()));
        // Every position must equal the document's vertex times 0.1 for millimetres.
        for (int i = 0; i < held.VertexCount(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(positions[3 * i + k], held.m_V[i][k] * 0.1f) << "mesh " << m << " vertex " << i;
    }
    bool found = false;
    for (const auto& material : scene["materials"])
        if (material["key"] == key) {
            found = true;
            // The material's first property is its name, with the slash already turned into an at
            // sign.
            EXPECT_EQ(material["properties"][0], nlohmann::json({{"name", "name"}, {"kind", "string"}, {"value", "Brick@Red"}}));
        }
    EXPECT_TRUE(found) << "the material went with the batch";
}

} // namespace
