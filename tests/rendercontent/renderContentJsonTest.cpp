/*
 * Tests the JSON form of a document's render contents. writeRenderContent turns the contents into
 * JSON, readRenderContent puts them into another document, and a second write must give the same
 * JSON. The reading document first needs a material table as long as the source's, which
 * copyMaterialTable builds from ids and names alone. Bad input is refused with a
 * RenderContentError whose text gives the JSON path of the entry and the problem.
 */
#include "RenderContentJson.h"

#include <gtest/gtest.h>

#include "ModelImporter.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "RhRdkTexture.h"
#include "SceneFixture.h"
#include "rhinoSdkObjectIterator.h"

using rhinoimport::readRenderContent;
using rhinoimport::writeRenderContent;
using Usage = CRhRdkMaterial::ChildSlotUsage;

namespace {

// A document with a material table as long as the source's, as the scene reader makes it.
void copyMaterialTable(const CRhinoDoc& from, rhinohost::DocumentEditor& to)
{
    // Only id and name are copied; the render contents come from the JSON.
    for (int i = 0; i < from.m_material_table.MaterialCount(); ++i) {
        ON_Material plain;
        plain.SetId(from.m_material_table[i].Id());
        plain.SetName(from.m_material_table[i].Name());
        to.addMaterial(plain);
    }
}

} // namespace

// Written, read into another document and written again: the same text.
TEST(RenderContentJson, RoundTripOfEveryKindOfContent)
{
    BoxScene scene;
    auto pbr = std::make_shared<CRhRdkPhysicallyBasedMaterial>();
    pbr->SetInstanceName(L"Walls/Brick");
    pbr->Settings().SetBaseColor(ON_4fColor(0.25f, 0.5f, 0.75f, 1.0f));
    pbr->Settings().SetOpacity(0.5);
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetInstanceId(ON_CreateUuid());
    texture->SetFilename(L"/textures/brick_木.png");
    texture->SetProjectionMode(CRhRdkTexture::ProjectionModes::WcsBox);
    texture->SetMappingChannel(2);
    texture->SetLocalMappingTransform(ON_Xform::DiagonalTransformation(2.0, 3.0, 1.0));
    // One field of each value kind (bool, int, double and text), so each kind must survive the
    // trip.
    texture->Fields().SetValue(L"use-alpha-channel", CRhRdkVariant(true));
    texture->Fields().SetValue(L"count", CRhRdkVariant(3));
    texture->Fields().SetValue(L"scale", CRhRdkVariant(0.5));
    texture->Fields().SetValue(L"label", CRhRdkVariant(L"x"));
    pbr->SetTextureForUsage(Usage::Diffuse, texture);
    CRhRdkContent::TextureChannelInfo half;
    half.m_dAmount = 50.0;
    // Amount 50 on the diffuse channel, so channel info is part of what is written.
    pbr->SetTextureChannelInfo(static_cast<unsigned int>(Usage::Diffuse), half);
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, pbr);
    auto plain = std::make_shared<CRhRdkPlainMaterial>();
    ON_Material legacy;
    legacy.m_fresnel_index_of_refraction = 2.4;
    // A plain material wraps a table-style material; IOR 2.4 gives it a value to carry.
    plain->SetMaterial(legacy);
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, plain);
    // A texture attached as a material, which must round-trip as a texture.
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, std::make_shared<CRhRdkTexture>());
    ON_Material table;
    pbr->ToOnMaterial(table);
    // The PBR material is also entered in the material table, so the table side is written too.
    scene.editor.addMaterial(table);
    CRhinoObjectIterator it(scene.doc);
    rhinohost::RenderContentAccess::setComponentMaterial(
        scene.doc, it.First()->Id(), ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::mesh_face, 1), pbr->InstanceId());
    rhinohost::RenderContentAccess::setFoundFile(scene.doc, L"a.png", L"/b/a.png");
    rhinohost::RenderContentAccess::addSearchFolder(scene.doc, L"/textures");

    const nlohmann::json written = writeRenderContent(scene.doc);
    CRhinoDoc copy;
    rhinohost::DocumentEditor editor(copy);
    copyMaterialTable(scene.doc, editor);
    readRenderContent(written, copy);
    // Equal text after a second write means reading lost and reordered nothing.
    EXPECT_EQ(writeRenderContent(copy), written);
    // Four materials: the box's own, the PBR at 1, the plain one and the texture.
    EXPECT_EQ(written["materials"].size(), 4u);
    EXPECT_EQ(written["materials"][1]["name"], "Walls/Brick");
}

// An imported model's contents survive the trip as well.
TEST(RenderContentJson, RoundTripOfAnImportedModel)
{
    rhinoimport::ImportReport report =
        rhinoimport::importModel(std::filesystem::path(Q7_ASSIMP_MODELS) / "OBJ/spider.obj");
    ASSERT_TRUE(report.document) << report.error;
    const nlohmann::json written = writeRenderContent(*report.document);
    CRhinoDoc copy;
    rhinohost::DocumentEditor editor(copy);
    copyMaterialTable(*report.document, editor);
    readRenderContent(written, copy);
    EXPECT_EQ(writeRenderContent(copy), written);
}

TEST(RenderContentJson, BadEntriesAreRefusedWithTheirPlaceAndProblem)
{
    CRhinoDoc doc;
    // An entry with kind and diffuse only; the next member read after diffuse, emission, is
    // missing.
    nlohmann::json basic = {{"kind", "basic-material"}, {"diffuse", {255, 0, 0}}};
    nlohmann::json wrongType = basic;
    // The same entry with diffuse given as text, to test type errors.
    wrongType["diffuse"] = "red";
    struct Case {
        nlohmann::json section;
        const char* message;
    };
    // Each message begins with the path from renderContent down to the entry, joined by slashes,
    // with list positions as numbers.
    const Case cases[] = {
        {{{"materials", {{{"kind", "hologram"}}}}}, "renderContent/materials/0/kind: unknown content kind \"hologram\""},
        {{{"materials", nlohmann::json::array()}, {"tableMaterials", {nlohmann::json::object()}}},
         "renderContent/tableMaterials/0: the material table has no material 0"},
        {{{"materials", {{{"kind", "image-texture"}, {"file", "x"}, {"projectionMode", 0}, {"mappingChannel", 1},
                          {"localMapping", {1, 2}}}}}},
         "renderContent/materials/0/localMapping: a transform is 16 numbers, row by row"},
        {nlohmann::json::object(), "renderContent: misses the member \"materials\""},
        {{{"materials", {wrongType}}}, "renderContent/materials/0/diffuse: must be a list, not a text"},
        {{{"materials", {basic}}}, "renderContent/materials/0: misses the member \"emission\""},
        {{{"materials", {{{"kind", 7}}}}}, "renderContent/materials/0/kind: must be a text, not an integer"},
    };
    for (const Case& c : cases) {
        try {
            readRenderContent(c.section, doc);
            // Reached only when reading did not throw.
            ADD_FAILURE() << "accepted " << c.section.dump();
        } catch (const rhinoimport::RenderContentError& e) {
            // The whole text is compared, place and problem together.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
