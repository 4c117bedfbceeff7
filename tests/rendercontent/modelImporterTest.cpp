/*
 * Tests importModel and ModelFile against assimp's sample models and against small files written
 * into temporary folders. Each import returns an ImportReport holding either a document or an
 * error, along with any warnings. The tests look into the document through an object iterator, the
 * material and instance definition tables, the children of the render content, and the named
 * views. countObjects and textureFiles are helpers shared by several tests. The out-of-memory case
 * runs its import in a child process under an address-space limit, so the limit never reaches the
 * other tests.
 */
#include "ModelImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>

#include "ImportContext.h"
#include "ImportProcess.h"
#include "RhRdkDocument.h"
#include "RhRdkFunctions.h"
#include "RhRdkMaterial.h"
#include "RhRdkTexture.h"
#include "TempDir.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLight.h"
#include "rhinoSdkObjectIterator.h"
#include "rhinoSdkView.h"

namespace fs = std::filesystem;
using rhinoimport::importModel;

namespace {

// The root of the sample models comes from a compile-time macro; each test joins a relative path
// onto it.
const fs::path models = Q7_ASSIMP_MODELS;

// References count instance objects; meshes count only mesh objects that are not references.
struct Counts {
    int meshes = 0;
    int references = 0;
};

Counts countObjects(CRhinoDoc& doc)
{
    Counts counts;
    // Only undeleted objects are visited, so anything deleted while building is not counted.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
        // Instance references are counted apart, and any other object counts only if it is a mesh,
        // so curves, lights and the like are ignored.
        if (CRhinoInstanceObject::Cast(object))
            ++counts.references;
        else if (object->ObjectType() == ON::mesh_object)
            ++counts.meshes;
    }
    return counts;
}

// Every texture file named by the document's render materials.
std::vector<fs::path> textureFiles(const CRhinoDoc& doc)
{
    std::vector<fs::path> files;
    // Looks at each render material's children and keeps only those that are textures, converting
    // each wide file name to a path.
    for (const CRhRdkContent* content : CRhRdkDocument::Get(doc).MaterialList())
        for (const auto& [usage, child] : content->Children())
            if (const auto* texture = dynamic_cast<const CRhRdkTexture*>(child.get()))
                files.push_back(rhinoimport::pathFromWide(texture->Filename().str()));
    return files;
}

} // namespace

// A representative model of each format: imports, has objects, a path and an active view.
TEST(ModelImporter, ImportsOneModelOfEachFormat)
{
    const char* const files[] = {
        "glTF2/BoxTextured-glTF/BoxTextured.gltf",
        "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
        "glTF/BoxTextured-glTF/BoxTextured.gltf",
        "OBJ/spider.obj",
        "FBX/box.fbx",
        "3DS/fels.3ds",
        "PLY/cube.ply",
        "STL/Spider_ascii.stl",
        "Collada/duck.dae",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A sample missing from the model folder is skipped rather than failed.
        if (!fs::exists(models / file))
            continue;
        rhinoimport::ImportReport report = importModel(models / file);
        ASSERT_TRUE(report.document) << report.error;
        CRhinoDoc& doc = *report.document;
        const Counts counts = countObjects(doc);
        EXPECT_GT(counts.meshes + counts.references, 0);
        // The document's path is the absolute form of the model path, even when the models root is
        // given as a relative path.
        EXPECT_EQ(rhinoimport::pathFromWide(doc.GetPathName()), fs::absolute(models / file));
        ASSERT_NE(doc.ActiveView(), nullptr);
        // The import has finished, so the document is no longer initializing.
        EXPECT_FALSE(doc.IsInitializing());
    }
}

TEST(ModelImporter, EngineKeepsItsInstancingAsBlockReferences)
{
    rhinoimport::ImportReport report = importModel(models / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
    ASSERT_TRUE(report.document) << report.error;
    CRhinoDoc& doc = *report.document;
    const Counts counts = countObjects(doc);
    EXPECT_GT(doc.m_instance_definition_table.InstanceDefinitionCount(), 0);
    // There are more references than definitions, so at least one definition is placed more than
    // once.
    EXPECT_GT(counts.references, doc.m_instance_definition_table.InstanceDefinitionCount());
    // Every reference finds its definition, and each definition has its mesh.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next())
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object)) {
            ASSERT_NE(reference->InstanceDefinition(), nullptr);
            // Each definition holds exactly one object, its mesh.
            EXPECT_EQ(reference->InstanceDefinition()->ObjectCount(), 1);
        }
    // glTF models come in with meters as the model unit.
    EXPECT_EQ(doc.ModelUnits().UnitSystem(), ON::LengthUnitSystem::Meters);
}

TEST(ModelImporter, SpiderKeepsTexturesWithPathsThatExist)
{
    rhinoimport::ImportReport report = importModel(models / "OBJ/spider.obj");
    ASSERT_TRUE(report.document) << report.error;
    const std::vector<fs::path> files = textureFiles(*report.document);
    ASSERT_FALSE(files.empty());
    // Each texture path names a real file.
    for (const fs::path& file : files)
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // Basic materials for a file without physically based settings, each linked to the table.
    const CRhinoDoc& doc = *report.document;
    ASSERT_GT(doc.m_material_table.MaterialCount(), 0);
    for (int i = 0; i < doc.m_material_table.MaterialCount(); ++i) {
        // Each table material maps to a render content instance id that resolves to a
        // CRhRdkMaterial, so every table entry has its render material.
        const ON_UUID id = RhRdkMaterialInstanceId(doc, doc.m_material_table[i]);
        EXPECT_NE(dynamic_cast<const CRhRdkMaterial*>(RhRdkFindContentInstance(&doc, id)), nullptr);
    }
}

// A texture found nowhere keeps its path as the file wrote it (a Windows path, a path relative to
// a Blender file); one that exists where the file says is found, a Blender path from the model's folder.
TEST(ModelImporter, TexturesNotFoundKeepThePathTheFileWrote)
{
    TempDir dir("import");
    fs::create_directories(dir / "model");
    // found.png sits one level above the model folder, which is where the Blender-style path
    // "//../found.png" leads from the model's folder.
    std::ofstream(dir / "found.png") << "";
    std::ofstream(dir / "model/scene.mtl") << "newmtl Wood\nmap_Kd D:\\projects\\textures\\wood.jpg\n"
                                              "newmtl Rust\nmap_Kd //../rust.jpg\n"
                                              "newmtl Found\nmap_Kd //../found.png\n";
    std::ofstream(dir / "model/scene.obj") << "mtllib scene.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                              "usemtl Wood\nf 1 2 3\nusemtl Rust\nf 1 3 2\nusemtl Found\nf 2 1 3\n";
    rhinoimport::ImportReport report = importModel(dir / "model/scene.obj");
    ASSERT_TRUE(report.document) << report.error;
    std::map<std::wstring, std::wstring> files;
    for (const CRhRdkContent* content : CRhRdkDocument::Get(*report.document).MaterialList())
        for (const auto& [usage, child] : content->Children())
            if (const auto* texture = dynamic_cast<const CRhRdkTexture*>(child.get()))
                files[texture->InstanceName().str()] = texture->Filename().str();
    // The map is keyed by the texture's instance name, which the expectation shows is the file's
    // stem, not the material's name. The two missing textures keep the text exactly as the file
    // wrote it, and the found one gets the absolute path.
    EXPECT_EQ(files, (std::map<std::wstring, std::wstring>{{L"wood", L"D:\\projects\\textures\\wood.jpg"},
                                                           {L"rust", L"//../rust.jpg"},
                                                           {L"found", rhinoimport::widePath(dir.path() / "found.png")}}));
    // Only the two textures that were not found raise warnings, and they come in the same order as
    // the materials.
    EXPECT_EQ(report.warnings, (std::vector<std::string>{"texture file not found: D:\\projects\\textures\\wood.jpg",
                                                         "texture file not found: //../rust.jpg"}));
}

// A file whose meshes are only points or lines is refused with that reason; beside a surface,
// points and lines are left out.
TEST(ModelImporter, PointsAndLinesMakeNoObject)
{
    TempDir dir("import");
    // This header declares three vertices and no face element, so a file built on it alone holds
    // only points.
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                "property float z\n";
    const struct {
        const char* name;
        std::string text;
        // A count of -1 means the import must be refused.
        int meshes; // -1: refused
    } cases[] = {
        {"points.ply", plyHead + "end_header\n0 0 0\n1 0 0\n0 1 0\n", -1},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\n", -1},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n", -1},
        {"triangle.ply", plyHead + "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                                   "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 1},
        {"mixed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1\nl 1 2\nf 1 2 3\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name) << c.text;
        rhinoimport::ImportReport report = importModel(dir / c.name);
        if (c.meshes < 0) {
            EXPECT_FALSE(report.document);
            EXPECT_EQ(report.error, "the file's meshes hold only points or lines, which make no object");
        } else {
            ASSERT_TRUE(report.document) << report.error;
            EXPECT_EQ(countObjects(*report.document).meshes, c.meshes);
        }
    }
    // This sample is optional; when it is present it must fail with the same reason.
    if (fs::exists(models / "PLY/pond.0.ply")) {
        EXPECT_EQ(importModel(models / "PLY/pond.0.ply").error,
                  "the file's meshes hold only points or lines, which make no object");
    }
}

TEST(ModelImporter, CamerasBecomePerspectiveAndParallelNamedViews)
{
    rhinoimport::ImportReport report = importModel(models / "glTF2/cameras/Cameras.gltf");
    ASSERT_TRUE(report.document) << report.error;
    const CRhinoDocProperties& properties = report.document->Properties();
    bool perspective = false, parallel = false;
    // Each named view must hold a valid viewport, and each kind of projection must appear at least
    // once.
    for (int i = 0; i < properties.NamedViewCount(); ++i) {
        const ON_3dmView* view = properties.NamedView(i);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->m_vp.IsValid());
        perspective = perspective || view->m_vp.IsPerspectiveProjection();
        parallel = parallel || view->m_vp.IsParallelProjection();
    }
    EXPECT_TRUE(perspective);
    EXPECT_TRUE(parallel);
}

// Embedded images are written beside the model, in "<stem>_textures".
TEST(ModelImporter, WritesEmbeddedTexturesNextToTheDocument)
{
    TempDir dir("import");
    const fs::path model = dir / "BoxTextured.glb";
    // The model is copied into a temporary folder, so the textures it writes land there and not in
    // the sample tree.
    fs::copy_file(models / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", model);
    rhinoimport::ImportReport report = importModel(model);
    ASSERT_TRUE(report.document) << report.error;
    const std::vector<fs::path> files = textureFiles(*report.document);
    ASSERT_EQ(files.size(), 1u);
    // The folder is named after the copied model's stem and sits beside it.
    EXPECT_EQ(files[0].parent_path(), dir.path() / "BoxTextured_textures");
    EXPECT_TRUE(fs::is_regular_file(files[0]));
}

// Broken files are refused with assimp's reason; nothing crashes.
TEST(ModelImporter, RefusesBrokenModels)
{
    // Takes every file in the invalid folder except the .txt notes and the two files that have
    // their own tests.
    std::vector<fs::path> files;
    // malformed2.obj only names a material that does not exist: assimp repairs that, and so the
    // file imports. OutOfMemory.off has its own test.
    for (const auto& entry : fs::directory_iterator(models / "invalid"))
        if (entry.path().extension() != ".txt" && entry.path().filename() != "malformed2.obj" &&
            entry.path().filename() != "OutOfMemory.off")
            files.push_back(entry.path());
    for (const char* name : {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "glTF2/MissingBin/BoxTextured.gltf",
                             "glTF2/wrongTypes/badArray.gltf", "glTF2/SchemaFailures/sceneWrongType.gltf",
                             "glTF2/RecursiveNodes/RecursiveNodes.gltf"})
        files.push_back(models / name);
    // A path that does not exist must also be refused with an error.
    files.push_back(models / "no such file.gltf");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        rhinoimport::ImportReport report = importModel(file);
        // Each refusal yields no document and a non-empty reason.
        EXPECT_FALSE(report.document);
        EXPECT_FALSE(report.error.empty());
    }
}

// A face count that asks for more memory than there is: refused, no crash.
// The file claims more elements than memory holds; left alone, assimp touches about 16 GB before it
// gives up. Under an address-space limit the same refusal comes at once, without starving the
// tests running beside this one.
int importOutOfMemoryModelUnderALimit()
{
    // The soft and the hard address-space limit are both 2 GiB (2 << 30 bytes).
    const rlimit limit{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    const rhinoimport::ImportReport report = importModel(models / "invalid/OutOfMemory.off");
    // The exit codes are 0 for a refusal with a reason, 1 for an import that succeeded and 2 for a
    // refusal with no reason; only 0 passes.
    return report.document ? 1 : report.error.empty() ? 2 : 0;
}

TEST(ModelImporter, RefusesAFileThatAsksForTooMuchMemory)
{
    // The test is skipped when ImportProcess reports that the memory limit cannot be applied.
    if (!rhinoimport::ImportProcess::memoryLimited())
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for a limit on the address space";
    // EXPECT_EXIT runs the call in a child process, so the limit set there ends with that process.
    EXPECT_EXIT(std::exit(importOutOfMemoryModelUnderALimit()), ::testing::ExitedWithCode(0), "");
}

TEST(ModelImporter, RepairsAReferenceToAMissingMaterial)
{
    // assimp repairs this file's reference to a missing material, so its single mesh still comes
    // in.
    rhinoimport::ImportReport report = importModel(models / "invalid/malformed2.obj");
    ASSERT_TRUE(report.document) << report.error;
    EXPECT_EQ(countObjects(*report.document).meshes, 1);
}

// Every glTF 2.0 and OBJ model that assimp reads imports without error.
TEST(ModelImporter, ImportsEveryGltf2AndObjModelAssimpReads)
{
    int imported = 0;
    for (const char* folder : {"glTF2", "OBJ"})
        for (const auto& entry : fs::recursive_directory_iterator(models / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".gltf" && extension != ".glb" && extension != ".obj")
                continue;
            SCOPED_TRACE(entry.path().string());
            // Constructing ModelFile reads the file; one that assimp cannot read reports an error
            // and is skipped.
            const rhinoimport::ModelFile model(entry.path());
            if (!model.error().empty())
                continue;
            CRhinoDoc doc;
            rhinohost::DocumentEditor editor(doc);
            // Each model that is read must build without throwing and must leave an active view.
            EXPECT_NO_THROW(model.build(editor));
            EXPECT_NE(doc.ActiveView(), nullptr);
            ++imported;
        }
    // More than 40 imports guards against a walk that finds too few files and so passes trivially.
    EXPECT_GT(imported, 40);
}
