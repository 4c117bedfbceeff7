#include "export/q7RhinoMtlHandlerCollectTexture.h"

#include <gtest/gtest.h>

#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "IdentityMatrix.h"
#include "LogCapture.h"
#include "Q7PluginTesting.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkFunctions.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;
using Usage = CRhRdkMaterial::ChildSlotUsage;

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::shared_ptr<CRhRdkBasicMaterial> material(const wchar_t* name, const fs::path& texture = {})
{
    auto m = std::make_shared<CRhRdkBasicMaterial>();
    m->SetInstanceId(ON_CreateId());
    m->SetInstanceName(name);
    if (!texture.empty()) {
        auto t = std::make_shared<CRhRdkTexture>();
        t->SetFilename(stdpaths::toWide(texture).c_str());
        m->SetTextureForUsage(Usage::Diffuse, t);
    }
    return m;
}

ON_Mesh litTriangle()
{
    ON_Mesh mesh = triangle();
    mesh.ComputeVertexNormals();
    return mesh;
}

const q7wire::PropertyValue* property(const q7wire::MaterialState& m, const std::string& name)
{
    for (const auto& p : m.properties)
        if (p.name == name)
            return &p.value;
    return nullptr;
}

class MtlHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        build.units(ON_UnitSystem::Meters).mesh(L"object", triangle());
        std::ofstream(dir / "wood.jpg", std::ios::binary) << "first wood";
        fs::create_directories(dir / "other");
        std::ofstream(dir / "other" / "wood.jpg", std::ios::binary) << "second wood";
        std::ofstream(dir / "stone.png", std::ios::binary) << "stone";
    }

    // Adds one mesh per material into the model, each inside a node of its own.
    WrittenModel exportMeshes(const fs::path& folder, const std::vector<const CRhRdkMaterial*>& materials)
    {
        auto model = startModel<Sub>(doc, folder);
        for (const CRhRdkMaterial* m : materials) {
            MaxBeginNode(model->session, L"node", kIdentity, true);
            ON_Mesh mesh = litTriangle();
            model->addMeshXform(build.object(L"object"), mesh, m, ON_Xform::IdentityTransformation);
            MaxEndNode(model->session);
        }
        return finishModel(*model, folder);
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
};

TEST_F(MtlHandlerTest, EachMaterialIsSentOncePerModelAndCopiedIntoEach)
{
    const auto stone = material(L"Walls/Stone", dir / "stone.png");
    q7plugin::testing::setJournalEnabled(true);
    q7plugin::testing::clearJournal();
    const WrittenModel first = exportMeshes(dir / "a", {stone.get(), stone.get(), stone.get()});
    const WrittenModel second = exportMeshes(dir / "b", {stone.get()});
    size_t resets = 0;
    for (const auto& entry : q7plugin::testing::journal())
        resets += entry.function == "Q7ResetMaterial";
    q7plugin::testing::setJournalEnabled(false);

    EXPECT_EQ(resets, 2u);
    for (const WrittenModel* model : {&first, &second}) {
        ASSERT_EQ(model->materials.materials.size(), 1u);
        const q7wire::MaterialState& m = model->materials.materials[0];
        EXPECT_EQ(m.key.rfind("Walls@Stone_", 0), 0u) << m.key;
        for (size_t i = 0; i < model->ops.size(); ++i)
            EXPECT_EQ(model->node(i).meshes->front().material, m.key);
        // The record keeps the source path; the copy lies in the model's folder.
        EXPECT_EQ(std::get<std::string>(*property(m, "Diffuse Map")), utf8(dir / "stone.png"));
    }
    EXPECT_EQ(readFileBytes(dir / "a" / "textures" / "stone.png"), "stone");
    EXPECT_EQ(readFileBytes(dir / "b" / "textures" / "stone.png"), "stone");
}

TEST_F(MtlHandlerTest, AMeshWithoutMaterialIsSentUnderTheEmptyKey)
{
    const WrittenModel model = exportMeshes(dir / "m", {nullptr});
    EXPECT_TRUE(model.materials.materials.empty());
    EXPECT_EQ(model.node(0).meshes->front().material, "_0000");
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
}

TEST_F(MtlHandlerTest, TheDocumentDefaultMaterialHasNoSettingsOfItsOwn)
{
    auto fallback = material(L"Default", dir / "stone.png");
    fallback->SetInstanceId(uuidDefaultMaterialInstance);
    const WrittenModel model = exportMeshes(dir / "m", {fallback.get()});
    ASSERT_EQ(model.materials.materials.size(), 1u);
    const q7wire::MaterialState& m = model.materials.materials[0];
    EXPECT_EQ(std::get<std::string>(*property(m, "name")), "DefaultMaterial");
    EXPECT_EQ(std::get<std::string>(*property(m, "KeyForFurniture")), "_0000");
    EXPECT_EQ(property(m, "Diffuse Map"), nullptr);
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
}

// The renderer finds textures by file name: of two files named wood.jpg the first stays, and the
// second is named in a warning. The same file twice is no conflict.
TEST_F(MtlHandlerTest, OfTwoTexturesOfOneNameTheFirstStays)
{
    const auto oak = material(L"Oak", dir / "wood.jpg");
    const auto pine = material(L"Pine", dir / "other" / "wood.jpg");
    const auto birch = material(L"Birch", dir / "wood.jpg");
    LogCapture log;
    const WrittenModel model = exportMeshes(dir / "m", {oak.get(), pine.get(), birch.get()});

    EXPECT_EQ(readFileBytes(dir / "m" / "textures" / "wood.jpg"), "first wood");
    ASSERT_EQ(model.materials.materials.size(), 3u);
    EXPECT_EQ(std::get<std::string>(*property(model.materials.materials[1], "Diffuse Map")),
              utf8(dir / "other" / "wood.jpg"));
    size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.find("[warning] Texture ") == 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(log.contains("[warning] Texture " + utf8(dir / "other" / "wood.jpg") + " is not copied: " +
                             utf8(dir / "wood.jpg") + " of the same name is in the model already"));
}

TEST_F(MtlHandlerTest, ATextureThatCannotBeFoundIsLeftOutWithAWarning)
{
    const auto lost = material(L"Lost", dir / "missing.png");
    LogCapture log;
    const WrittenModel model = exportMeshes(dir / "m", {lost.get()});
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
    EXPECT_TRUE(log.contains("[warning] Texture " + utf8(dir / "missing.png") + " cannot be read and is left out"));
    EXPECT_EQ(model.materials.materials.size(), 1u);
}

TEST_F(MtlHandlerTest, ATextureFolderThatCannotBeMadeCopiesNothing)
{
    std::ofstream(dir / "blocked") << "a file where the model folder would be";
    const auto stone = material(L"Stone", dir / "stone.png");
    auto model = startModel<Sub>(doc, dir / "blocked");
    LogCapture log;
    MaxBeginNode(model->session, L"node", kIdentity, true);
    ON_Mesh mesh = litTriangle();
    model->addMeshXform(build.object(L"object"), mesh, stone.get(), ON_Xform::IdentityTransformation);
    MaxEndNode(model->session);
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines()[0], "[warning] 20 Not a directory\n");
    EXPECT_EQ(model->getRdkMtlId(stone.get()).substr(0, 6), L"Stone_");
}

} // namespace

namespace {

// Through the scene walker: objects that share a render material send it once into each model,
// and their meshes name it.
TEST_F(MtlHandlerTest, ObjectsSharingAMaterialSendItOncePerModel)
{
    build.renderMaterial(L"Oak", RenderMaterialKind::plain)
        .texture(Usage::Diffuse, TextureSetup{stdpaths::toWide(dir / "wood.jpg")})
        .mesh(L"table", unitCube()).withMaterial(L"Oak")
        .mesh(L"chair", unitCube()).withMaterial(L"Oak");

    auto first = startModel<Sub>(doc, dir / "a");
    first->exportObject(build.object(L"table"));
    first->exportObject(build.object(L"chair"));
    const WrittenModel a = finishModel(*first, dir / "a");
    auto second = startModel<Sub>(doc, dir / "b");
    second->exportObject(build.object(L"chair"));
    const WrittenModel b = finishModel(*second, dir / "b");

    for (const WrittenModel* model : {&a, &b}) {
        ASSERT_EQ(model->materials.materials.size(), 1u);
        const std::string& key = model->materials.materials[0].key;
        EXPECT_EQ(key.rfind("Oak_", 0), 0u) << key;
        for (size_t i = 0; i < model->ops.size(); ++i)
            EXPECT_EQ(model->node(i).meshes->front().material, key);
    }
    EXPECT_EQ(a.ops.size(), 2u);
    EXPECT_EQ(readFileBytes(dir / "a" / "textures" / "wood.jpg"), "first wood");
    EXPECT_EQ(readFileBytes(dir / "b" / "textures" / "wood.jpg"), "first wood");
}

} // namespace

namespace {

// A copy that fails ends the model with an error naming the texture, and removes nothing that
// was there before.
TEST_F(MtlHandlerTest, ACopyThatFailsThrowsAndKeepsWhatWasThere)
{
    fs::create_directories(dir / "m" / "textures" / "wood.jpg");
    const auto oak = material(L"Oak", dir / "wood.jpg");
    auto model = startModel<Sub>(doc, dir / "m");
    MaxBeginNode(model->session, L"node", kIdentity, true);
    ON_Mesh mesh = litTriangle();
    try {
        model->addMeshXform(build.object(L"object"), mesh, oak.get(), ON_Xform::IdentityTransformation);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to copy the texture " + utf8(dir / "wood.jpg") + " to " +
                                                  utf8(dir / "m" / "textures" / "wood.jpg"),
                                              0),
                  0u)
            << e.what();
    }
    MaxEndNode(model->session);
    EXPECT_TRUE(fs::is_directory(dir / "m" / "textures" / "wood.jpg"));
    // The material was neither sent nor stored.
    EXPECT_EQ(model->getRdkMtlId(oak.get()), L"_0000");
}

} // namespace
