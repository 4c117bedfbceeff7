#include "ModelImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

const fs::path models = Q7_ASSIMP_MODELS;

struct Counts {
    int meshes = 0;
    int references = 0;
};

Counts countObjects(CRhinoDoc& doc)
{
    Counts counts;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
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
        if (!fs::exists(models / file))
            continue;
        rhinoimport::ImportReport report = importModel(models / file);
        ASSERT_TRUE(report.document) << report.error;
        CRhinoDoc& doc = *report.document;
        const Counts counts = countObjects(doc);
        EXPECT_GT(counts.meshes + counts.references, 0);
        EXPECT_EQ(rhinoimport::pathFromWide(doc.GetPathName()), fs::absolute(models / file));
        ASSERT_NE(doc.ActiveView(), nullptr);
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
    EXPECT_GT(counts.references, doc.m_instance_definition_table.InstanceDefinitionCount());
    // Every reference finds its definition, and each definition has its mesh.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next())
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(object)) {
            ASSERT_NE(reference->InstanceDefinition(), nullptr);
            EXPECT_EQ(reference->InstanceDefinition()->ObjectCount(), 1);
        }
    EXPECT_EQ(doc.ModelUnits().UnitSystem(), ON::LengthUnitSystem::Meters);
}

TEST(ModelImporter, SpiderKeepsTexturesWithPathsThatExist)
{
    rhinoimport::ImportReport report = importModel(models / "OBJ/spider.obj");
    ASSERT_TRUE(report.document) << report.error;
    const std::vector<fs::path> files = textureFiles(*report.document);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // Basic materials for a file without physically based settings, each linked to the table.
    const CRhinoDoc& doc = *report.document;
    ASSERT_GT(doc.m_material_table.MaterialCount(), 0);
    for (int i = 0; i < doc.m_material_table.MaterialCount(); ++i) {
        const ON_UUID id = RhRdkMaterialInstanceId(doc, doc.m_material_table[i]);
        EXPECT_NE(dynamic_cast<const CRhRdkMaterial*>(RhRdkFindContentInstance(&doc, id)), nullptr);
    }
}

TEST(ModelImporter, CamerasBecomePerspectiveAndParallelNamedViews)
{
    rhinoimport::ImportReport report = importModel(models / "glTF2/cameras/Cameras.gltf");
    ASSERT_TRUE(report.document) << report.error;
    const CRhinoDocProperties& properties = report.document->Properties();
    bool perspective = false, parallel = false;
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
    fs::copy_file(models / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", model);
    rhinoimport::ImportReport report = importModel(model);
    ASSERT_TRUE(report.document) << report.error;
    const std::vector<fs::path> files = textureFiles(*report.document);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), dir.path() / "BoxTextured_textures");
    EXPECT_TRUE(fs::is_regular_file(files[0]));
}

// Broken files are refused with assimp's reason; nothing crashes.
TEST(ModelImporter, RefusesBrokenModels)
{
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
    files.push_back(models / "no such file.gltf");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        rhinoimport::ImportReport report = importModel(file);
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
    const rlimit limit{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    const rhinoimport::ImportReport report = importModel(models / "invalid/OutOfMemory.off");
    return report.document ? 1 : report.error.empty() ? 2 : 0;
}

TEST(ModelImporter, RefusesAFileThatAsksForTooMuchMemory)
{
    if (!rhinoimport::ImportProcess::memoryLimited())
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for a limit on the address space";
    EXPECT_EXIT(std::exit(importOutOfMemoryModelUnderALimit()), ::testing::ExitedWithCode(0), "");
}

TEST(ModelImporter, RepairsAReferenceToAMissingMaterial)
{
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
            const rhinoimport::ModelFile model(entry.path());
            if (!model.error().empty())
                continue;
            CRhinoDoc doc;
            rhinohost::DocumentEditor editor(doc);
            EXPECT_NO_THROW(model.build(editor));
            EXPECT_NE(doc.ActiveView(), nullptr);
            ++imported;
        }
    EXPECT_GT(imported, 40);
}
