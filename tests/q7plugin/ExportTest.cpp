// Export sessions: one model per ExportStart/ExportEnd, written as "1.q7Mesh" and
// "q7material.xml" that read back equal to what was sent, in the renderer's package reader too.
#include "IdentityMatrix.h"
#include "LinkedRendererTest.h"
#include "ProcessRunner.h"
#include "ZipWriter.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

using nlohmann::json;

namespace {

// The upper-left 3x3 part swaps x and y, and the last four values hold the translation (250, -40,
// 0) with a final 1.
const float kInstance[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 250, -40, 0, 1};
// Two triangles of nine floats each. The first is (0,0,0), (100,0,0), (0,100,0) and the second is
// (100,0,0), (100,100,0), (0,100,0). A one-triangle call reads only the first nine floats.
const std::vector<float> kCorners = {0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
// Every normal points along +z.
const std::vector<float> kNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
// Two floats per vertex; the second coordinate runs from 0 down to -1.
const std::vector<float> kUvs = {0, 0, 1, 0, 0, -1, 1, 0, 1, -1, 0, -1};

// Mode 0 is export. Sessions created after this call keep that mode even if the mode is changed
// later.
int exportMode()
{
    int mode = 0;
    return SetSyncMode(&mode);
}

// The calls of one model of the export, as the exporter makes them.
void exportModel(SessionHandle s, const std::wstring& objectId)
{
    ExportStart(s);
    // The material is reset and added anew, then given its type and one property of each kind:
    // string, float and int.
    Q7ResetMaterial(s, L"Brick_4f2a");
    Q7AddMaterial(s, L"Brick_4f2a");
    Q7SetMaterialType(s, L"Brick_4f2a", 0);
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"name", L"Brick");
    // The non-ASCII path checks that wide text reaches the material file as UTF-8 and reads back
    // unchanged.
    Q7SetMaterialStringProperty(s, L"Brick_4f2a", L"Diffuse Map", L"/textures/кирпич.jpg");
    Q7SetMaterialFloatProperty(s, L"Brick_4f2a", L"Utiling_D", 2.0f);
    Q7SetMaterialIntProperty(s, L"Brick_4f2a", L"Local_UV_D", 1);
    MaxBeginNode(s, objectId.c_str(), kIdentity, true);
    // Material key, triangle count 2, positions, normals, UVs, and a trailing 2. The expected
    // triangles() data below uses the same count and flags 2.
    MaxAddTriangles(s, L"Brick_4f2a", 2, kCorners.data(), kNormals.data(), kUvs.data(), 2);
    MaxEndNode(s);
    // DEF-1 is built with flag false, copied as INSTANCE-1 under kInstance, then deleted. The mesh
    // file must keep these operations in call order.
    MaxBeginNode(s, L"DEF-1", kIdentity, false);
    MaxAddTriangles(s, L"_0000", 1, kCorners.data(), kNormals.data(), kUvs.data(), 2);
    MaxEndNode(s);
    MaxDuplicateNode(s, L"DEF-1", L"INSTANCE-1", kInstance, true);
    MaxDeleteNode(s, L"DEF-1");
    ExportEnd(s);
}

// Builds the MeshData that one MaxAddTriangles call of count triangles should produce. Each
// triangle takes 3 vertices, 9 position floats, 9 normal floats and 6 UV floats, all from the
// front of the shared arrays. For count 1 that is 3 vertices and 9, 9 and 6 floats.
q7wire::MeshData triangles(const std::string& key, size_t count)
{
    q7wire::MeshData m;
    m.kind = q7wire::MeshKind::Triangles;
    m.material = key;
    m.flags = 2;
    m.vertexCount = static_cast<uint32_t>(3 * count);
    m.positions = q7wire::PodArray<float>(kCorners.data(), 9 * count);
    m.normals = q7wire::PodArray<float>(kNormals.data(), 9 * count);
    m.uvs = q7wire::PodArray<float>(kUvs.data(), 6 * count);
    return m;
}

} // namespace

using ExportTest = LinkedRendererTest;

TEST_F(ExportTest, ModelFilesReadBackEqualToWhatWasSent)
{
    exportMode();
    SessionHandle s = CreateSession();
    Q7SetMaterialVersion(s, 1);
    exportModel(s, L"9a1b2c3d-0000-4000-8000-000000000001");
    // The model folder is named after the object ID in upper case. The test creates the folder
    // itself; SaveToFile fails on a folder that is missing.
    const auto model = dir / "9A1B2C3D-0000-4000-8000-000000000001";
    std::filesystem::create_directories(model);
    // Both save calls take a wide path, so the UTF-8 path is widened first; 0 means the file was
    // written.
    EXPECT_EQ(SaveToFile(s, q7wire::wideFromUtf8((model / "1.q7Mesh").string()).c_str()), 0);
    EXPECT_EQ(Q7SaveMaterialToFile(s, q7wire::wideFromUtf8((model / "q7material.xml").string()).c_str()), 0);
    DestroySession(s);

    q7wire::NodeOp object;
    object.id = "9a1b2c3d-0000-4000-8000-000000000001";
    std::copy(kIdentity, kIdentity + 16, object.matrix.begin());
    object.meshes->push_back(triangles("Brick_4f2a", 2));
    q7wire::NodeOp definition;
    definition.id = "DEF-1";
    definition.matrix = object.matrix;
    definition.flag = false;
    definition.meshes->push_back(triangles("_0000", 1));
    // Source DEF-1, new ID INSTANCE-1, a matrix filled in on the next line, and flag true.
    q7wire::DuplicateOp instance{"DEF-1", "INSTANCE-1", {}, true};
    std::copy(kInstance, kInstance + 16, instance.matrix.begin());
    // Four operations in call order: object node, definition node, duplicate, delete. The material
    // calls add nothing to the mesh file.
    const std::vector<q7wire::Op> expectedOps = {std::move(object), std::move(definition), instance, q7wire::DeleteOp{"DEF-1"}};
    const std::string mesh = q7test::readFile(model / "1.q7Mesh");
    EXPECT_EQ(q7wire::readMeshFile(mesh.data(), mesh.size()), expectedOps);

    // The set() calls fill the empty property set. Each value keeps its C++ type, so 2.0f reads
    // back as a float and 1 as an int32_t.
    q7wire::MaterialState brick{"Brick_4f2a", 0, true, {}};
    brick.set("name", std::string("Brick"));
    brick.set("Diffuse Map", std::string("/textures/кирпич.jpg"));
    brick.set("Utiling_D", 2.0f);
    brick.set("Local_UV_D", int32_t{1});
    // Material version 1, as set by Q7SetMaterialVersion, and the single material Brick_4f2a.
    EXPECT_EQ(q7wire::readMaterialFile(q7test::readFile(model / "q7material.xml")), (q7wire::MaterialFile{1, {brick}}));
}

TEST_F(ExportTest, PackagedModelReadsBackInTheRenderer)
{
    exportMode();
    SessionHandle s = CreateSession();
    Q7SetMaterialVersion(s, 1);
    exportModel(s, L"OBJ-1");
    SaveToFile(s, q7wire::wideFromUtf8((dir / "1.q7Mesh").string()).c_str());
    Q7SaveMaterialToFile(s, q7wire::wideFromUtf8((dir / "q7material.xml").string()).c_str());
    // The package name is not ASCII either, so the renderer's path handling is tested too.
    const auto package = dir / "сцена.q7a";
    // The package lays out group info and the icon at the top. Each model has its own folder
    // holding info.json, the mesh, the materials and its textures. The icon begins with the PNG
    // signature bytes.
    q7test::writeZip(package, {{"groupInfo.json", R"({"groups":[]})"},
                               {"icon.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"},
                               {"MODEL/info.json", R"({"productId": "OBJ-1"})"},
                               {"MODEL/1.q7Mesh", q7test::readFile(dir / "1.q7Mesh")},
                               {"MODEL/q7material.xml", q7test::readFile(dir / "q7material.xml")},
                               {"MODEL/textures/кирпич.jpg", "jpeg bytes"}});
    // Runs the renderer with --dump on the package and parses its JSON from stdout, giving up
    // after 30 seconds.
    const ProcessResult r = runProcess(q7test::rendererExecutable(), {"--dump", package.string()}, {}, {},
                                       std::chrono::seconds(30));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json dump = json::parse(r.out);
    EXPECT_EQ(dump["icon"]["png"], true);
    ASSERT_EQ(dump["models"].size(), 1u);
    const json& m = dump["models"][0];
    EXPECT_EQ(m["info"]["productId"], "OBJ-1");
    EXPECT_EQ(m["materialVersion"], 1);
    // 10 is the length of the placeholder text stored as the texture.
    EXPECT_EQ(m["textures"], json::array({{{"name", "кирпич.jpg"}, {"bytes", 10}}}));
    // Two nodes, not three: DEF-1 was deleted, yet INSTANCE-1 still carries its meshes.
    ASSERT_EQ(m["nodes"].size(), 2u);
    EXPECT_EQ(m["nodes"][0]["id"], "OBJ-1");
    EXPECT_EQ(m["nodes"][0]["meshes"][0]["positions"], json(kCorners));
    EXPECT_EQ(m["nodes"][1]["id"], "INSTANCE-1");
    EXPECT_EQ(m["nodes"][1]["duplicateOf"], "DEF-1") << "keeps the deleted definition's meshes";
    EXPECT_EQ(m["nodes"][1]["meshes"][0]["material"], "_0000");
    EXPECT_EQ(m["deletions"], json::array({"DEF-1"}));
    EXPECT_EQ(m["materials"][0]["textures"]["Diffuse Map"], "/textures/кирпич.jpg");
}

TEST_F(ExportTest, SessionsKeepTheModeTheyWereMadeIn)
{
    startRenderer();
    int sync = 1;
    // The sync session is made in mode 1 and the export session in mode 0. The global mode is then
    // set back to 1, so each session must rely on the mode it was made in.
    SetSyncMode(&sync);
    SessionHandle syncSession = CreateSession();
    exportMode();
    SessionHandle exportSession = CreateSession();
    SetSyncMode(&sync);

    const std::wstring file = q7wire::wideFromUtf8((dir / "1.q7Mesh").string());
    // Export calls on a sync session fail with -1 and write no file.
    EXPECT_EQ(ExportStart(syncSession), -1);
    EXPECT_EQ(SaveToFile(syncSession, file.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "1.q7Mesh"));

    // An export session never talks to the renderer, linked or not.
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    exportModel(exportSession, L"OBJ");
    // Sends from an export session return 0, yet the linked renderer's document stays without
    // nodes.
    EXPECT_EQ(Q7SendRaw(exportSession), 0);
    EXPECT_EQ(Q7SendCamera(exportSession), 0);
    EXPECT_EQ(Q7ProcessedSyncConnect(exportSession), 0);
    EXPECT_TRUE(documentDump()["nodes"].empty());
    EXPECT_EQ(SaveToFile(exportSession, file.c_str()), 0);
    // A missing folder is not created, so that save fails with -1, as does a null path.
    EXPECT_EQ(SaveToFile(exportSession, q7wire::wideFromUtf8((dir / "missing" / "1.q7Mesh").string()).c_str()), -1);
    EXPECT_EQ(SaveToFile(exportSession, nullptr), -1);
}

TEST_F(ExportTest, EachExportStartBeginsAFreshModelAndMaterialsStay)
{
    exportMode();
    SessionHandle s = CreateSession();
    // After one full model, the ExportStart below opens a new frame. The saved mesh must hold only
    // SECOND, while the material defined in the first frame is still saved.
    exportModel(s, L"FIRST");
    ExportStart(s);
    MaxBeginNode(s, L"SECOND", kIdentity, true);
    // ExportEnd ends a node left open.
    EXPECT_EQ(ExportEnd(s), 0);
    EXPECT_EQ(ExportEnd(s), -1) << "no frame open";
    SaveToFile(s, q7wire::wideFromUtf8((dir / "1.q7Mesh").string()).c_str());
    Q7SaveMaterialToFile(s, q7wire::wideFromUtf8((dir / "q7material.xml").string()).c_str());
    const std::string mesh = q7test::readFile(dir / "1.q7Mesh");
    const auto ops = q7wire::readMeshFile(mesh.data(), mesh.size());
    // One operation only: the node left open is closed by ExportEnd and recorded, and nothing from
    // FIRST remains.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(std::get<q7wire::NodeOp>(ops[0]).id, "SECOND");
    EXPECT_EQ(q7wire::readMaterialFile(q7test::readFile(dir / "q7material.xml")).materials.size(), 1u);
}
