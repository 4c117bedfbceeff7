/*
 * Checks render contents alone and inside a document. It covers UUID text, the basic material's
 * gem, glass and metal tests, and turning a physically based material into a material-table entry.
 * It also covers WCS box mapping, the document's material list and content search, and how an
 * object gets its material from itself, its layer or a mesh face. The last checks are file lookup
 * through scripted answers and search folders, and the default renderer id. Tests that need a
 * document build a BoxScene, whose box carries a material named Red/Paint, and change it through
 * RenderContentAccess and the scene's editor.
 */
#include <gtest/gtest.h>

#include "ImportContext.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkDocument.h"
#include "RhRdkFunctions.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "RhRdkTexture.h"
#include "SceneFixture.h"
#include "TempDir.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkObjectIterator.h"

#include <fstream>

using Usage = CRhRdkMaterial::ChildSlotUsage;

// String(n) is expected to give lower-case text cut to n characters: 36 is the bare form, 38 adds
// the braces, and 4 keeps the first four hex digits.
TEST(CRhRdkUuid, LowerCaseTextWithoutOrWithBraces)
{
    const ON_UUID id = ON_UuidFromString("4F2A0C1D-89AB-4CDE-8F01-23456789ABCD");
    EXPECT_EQ(CRhRdkUuid(id).String(36), L"4f2a0c1d-89ab-4cde-8f01-23456789abcd");
    EXPECT_EQ(CRhRdkUuid(id).String(38), L"{4f2a0c1d-89ab-4cde-8f01-23456789abcd}");
    EXPECT_EQ(CRhRdkUuid(id).String(4), L"4f2a");
}

TEST(CRhRdkMaterial, SmellsOfTheBasicMaterial)
{
    // One row per material: the three settings, then the expected answer of each smell test.
    struct Case {
        double transparency, ior, reflectivity;
        bool gem, glass, metal;
    };
    // High transparency with IOR 2.4 should read as gem and with IOR 1.5 as glass; high
    // reflectivity with no transparency as metal; the low paint values as none of the three.
    const Case cases[] = {
        {0.9, 2.4, 0.0, true, false, false},  // diamond
        {0.9, 1.5, 0.0, false, true, false},  // window glass
        {0.0, 1.0, 0.9, false, false, true},  // chrome
        {0.2, 1.5, 0.1, false, false, false}, // paint
    };
    for (const Case& c : cases) {
        // A fresh material for each row, so no setting carries over from the row before.
        CRhRdkBasicMaterial material;
        material.SetTransparency(c.transparency);
        material.SetIOR(c.ior);
        material.SetReflectivity(c.reflectivity);
        EXPECT_EQ(material.SmellsLikeGem(), c.gem);
        EXPECT_EQ(material.SmellsLikeGlass(), c.glass);
        EXPECT_EQ(material.SmellsLikeMetal(), c.metal);
    }
}

// The material-table form carries the kind's settings and one texture per texture slot.
TEST(CRhRdkMaterial, ToOnMaterialOfAPhysicallyBasedMaterial)
{
    CRhRdkPhysicallyBasedMaterial material;
    material.SetInstanceName(L"Walls/Brick");
    material.Settings().SetBaseColor(ON_4fColor(1.0f, 0.0f, 0.0f));
    material.Settings().SetOpacity(0.5);
    material.Settings().SetRoughness(0.25);
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetFilename(L"/textures/brick.png");
    texture->SetLocalMappingTransform(ON_Xform::DiagonalTransformation(2.0, 3.0, 1.0));
    material.SetTextureForUsage(Usage::Diffuse, texture);
    // A switched-off channel must reach the table texture as m_bOn false.
    CRhRdkContent::TextureChannelInfo off;
    off.m_bOn = false;
    material.SetTextureChannelInfo(static_cast<unsigned int>(Usage::Diffuse), off);
    // A material placed in a texture slot; the conversion must not turn it into a table texture,
    // as checked below.
    material.SetTextureForUsage(Usage::PbrAlpha, std::make_shared<CRhRdkBasicMaterial>());

    ON_Material on;
    material.ToOnMaterial(on);
    ASSERT_TRUE(on.PhysicallyBased());
    EXPECT_EQ(on.PhysicallyBased()->Roughness(), 0.25);
    // Opacity 0.5 arrives as transparency 0.5; at 0.5 this holds whether the conversion copies the
    // value or takes 1 minus it.
    EXPECT_DOUBLE_EQ(on.Transparency(), 0.5);
    EXPECT_EQ(on.Name(), L"Walls/Brick");
    // A null id makes FindTexture search by type alone; the diffuse texture is expected first, at
    // index 0.
    const int diffuse = on.FindTexture(nullptr, CRhRdkMaterial::TextureTypeFromUsage(Usage::Diffuse));
    ASSERT_EQ(diffuse, 0);
    EXPECT_FALSE(on.m_textures[diffuse].m_bOn);
    EXPECT_EQ(on.m_textures[diffuse].m_image_file_reference.FullPath(), L"/textures/brick.png");
    // m_uvw[1][1] is the y scale of DiagonalTransformation(2, 3, 1), the texture's local mapping,
    // so 3.
    EXPECT_EQ(on.m_textures[diffuse].m_uvw[1][1], 3.0);
    // The alpha slot holds no texture: nothing for it.
    EXPECT_LT(on.FindTexture(nullptr, ON_Texture::TYPE::pbr_alpha_texture), 0);
    // One texture in all: the diffuse one, since the alpha slot held a material.
    EXPECT_EQ(on.m_textures.Count(), 1);

    CRhRdkContent::TextureChannelInfo info;
    // Info is reported for Diffuse, which was set above, and not for Bump, which never was.
    EXPECT_TRUE(material.GetTextureChannelInfo(Usage::Diffuse, info));
    EXPECT_FALSE(material.GetTextureChannelInfo(Usage::Bump, info));
}

TEST(CRhRdkTexture, WcsBoxMappingProjectsAlongTheNormalsLargestAxis)
{
    CRhRdkTexture texture;
    const ON_3dPoint p(1.0, 2.0, 3.0);
    // Normal along +z: the point drops its z, so (1, 2, 3) becomes (1, 2, 0).
    EXPECT_EQ(texture.WcsBoxMapping(p, ON_3dVector(0, 0, 1)), ON_3dPoint(1, 2, 0));
    // Along -z the first coordinate changes sign: (-1, 2, 0).
    EXPECT_EQ(texture.WcsBoxMapping(p, ON_3dVector(0, 0, -1)), ON_3dPoint(-1, 2, 0));
    // x is the largest component of (0.9, 0.1, 0), so y and z are kept: (2, 3, 0).
    EXPECT_EQ(texture.WcsBoxMapping(p, ON_3dVector(0.9, 0.1, 0)), ON_3dPoint(2, 3, 0));
    texture.SetLocalMappingTransform(ON_Xform::DiagonalTransformation(2.0));
    // Scaled by 2 the point is (2, 4, 6); a -y normal keeps x and z, giving (2, 6, 0).
    EXPECT_EQ(texture.WcsBoxMapping(p, ON_3dVector(0, -1, 0)), ON_3dPoint(2, 6, 0));
    CRhRdkSimulatedTexture simulation;
    // An image texture offers no simulation.
    EXPECT_FALSE(texture.SimulateTexture(simulation));
}

// The list holds what the document has, other contents too; a search reaches child textures.
TEST(CRhRdkDocument, MaterialListAndContentSearch)
{
    BoxScene scene;
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetInstanceId(ON_CreateUuid());
    auto plain = std::make_shared<CRhRdkPlainMaterial>();
    plain->SetTextureForUsage(Usage::Bump, texture);
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, plain);
    // A texture attached as a material still takes a place in the list.
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, std::make_shared<CRhRdkTexture>());

    const CRhRdkDocument& rdk = CRhRdkDocument::Get(scene.doc);
    // Three entries: the material the scene starts with at 0, the plain material at 1 and the
    // texture at 2.
    ASSERT_EQ(rdk.MaterialList().Count(), 3);
    EXPECT_EQ(rdk.MaterialList().ContentAt(1), plain.get());
    EXPECT_EQ(dynamic_cast<const CRhRdkMaterial*>(rdk.MaterialList().ContentAt(2)), nullptr);
    // The search goes into child slots: the bump texture inside the plain material is found by its
    // id.
    EXPECT_EQ(RhRdkFindContentInstance(&scene.doc, texture->InstanceId()), texture.get());
    // The default material is found by its id though it is not in the list.
    EXPECT_EQ(RhRdkFindContentInstance(&scene.doc, uuidDefaultMaterialInstance), &rdk.DefaultMaterial());
    EXPECT_EQ(RhRdkFindContentInstance(&scene.doc, ON_CreateUuid()), nullptr);
    // A null document finds nothing.
    EXPECT_EQ(RhRdkFindContentInstance(nullptr, texture->InstanceId()), nullptr);

    // Material-table entries lead to their render materials; the default material to the default.
    EXPECT_EQ(RhRdkMaterialInstanceId(scene.doc, scene.doc.m_material_table[0]),
              rdk.MaterialList().ContentAt(0)->InstanceId());
    // Index -1 of the material table stands for the default material.
    EXPECT_EQ(RhRdkMaterialInstanceId(scene.doc, scene.doc.m_material_table[-1]), uuidDefaultMaterialInstance);
}

TEST(CRhRdkDocument, ObjectLayerAndComponentMaterials)
{
    BoxScene scene;
    CRhinoObjectIterator it(scene.doc);
    const CRhinoObject* box = it.First();
    ASSERT_NE(box, nullptr);
    // A default ON_COMPONENT_INDEX asks for the material of the object as a whole.
    const CRhRdkMaterial* own = box->ObjectRdkMaterial(ON_COMPONENT_INDEX(), RhinoDefaultRendererId());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->InstanceName(), L"Red/Paint");
    EXPECT_FALSE(box->HasSubobjectMaterials());

    // From the layer: the layer's material (none yet, then the red one).
    ON_3dmObjectAttributes attributes = box->Attributes();
    attributes.SetMaterialSource(ON::material_from_layer);
    scene.editor.modifyAttributes(*box, attributes);
    // With the layer as source and no material on the layer yet, the box has no render material.
    EXPECT_EQ(box->ObjectRdkMaterial(ON_COMPONENT_INDEX(), RhinoDefaultRendererId()), nullptr);
    ON_Layer layer = box->ObjectLayer();
    layer.SetRenderMaterialIndex(0);
    scene.editor.modifyLayer(attributes.m_layer_index, layer);
    // Table material 0 on the layer brings back the box's former material, now through the layer.
    EXPECT_EQ(box->ObjectRdkMaterial(ON_COMPONENT_INDEX(), RhinoDefaultRendererId()), own);
    EXPECT_EQ(box->ObjectLayer().LayerRdkMaterial(), own);

    auto blue = std::make_shared<CRhRdkBasicMaterial>();
    rhinohost::RenderContentAccess::attachMaterial(scene.doc, blue);
    rhinohost::RenderContentAccess::setComponentMaterial(scene.doc, box->Id(),
                                                         ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::mesh_face, 1),
                                                         blue->InstanceId());
    EXPECT_TRUE(box->HasSubobjectMaterials());
    ON_SimpleArray<ON_COMPONENT_INDEX> components;
    ASSERT_EQ(box->GetSubobjectMaterialComponents(components), 1);
    EXPECT_EQ(box->ObjectRdkMaterial(components[0], RhinoDefaultRendererId()), blue.get());
    // Face 0 has no material of its own, so nullptr rather than the object's or the layer's.
    EXPECT_EQ(box->ObjectRdkMaterial(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::mesh_face, 0), RhinoDefaultRendererId()), nullptr);
}

TEST(RhRdkFindFile, ScriptedAnswersThenSearchFolders)
{
    BoxScene scene;
    TempDir dir("findfile");
    // A one-byte file whose name has a non-ASCII character, so the name must survive the wide-path
    // conversions.
    std::ofstream(dir / "wood_木.jpg") << "x";
    const unsigned int serial = scene.doc.RuntimeSerialNumber();
    ON_wString found;
    // Before the folder is added, the Windows path names a file that cannot be found.
    EXPECT_FALSE(RhRdkFindFile(serial, L"C:\\textures\\wood_木.jpg", found));
    rhinohost::RenderContentAccess::addSearchFolder(scene.doc, rhinoimport::widePath(dir.path()));
    // The file name part of the Windows path is found in the added search folder.
    ASSERT_TRUE(RhRdkFindFile(serial, L"C:\\textures\\wood_木.jpg", found));
    EXPECT_EQ(rhinoimport::pathFromWide(found.str()), dir / "wood_木.jpg");
    // A scripted answer maps a name to a path that need not exist on disk.
    rhinohost::RenderContentAccess::setFoundFile(scene.doc, L"stone.png", L"/elsewhere/stone.png");
    ASSERT_TRUE(RhRdkFindFile(serial, L"stone.png", found));
    EXPECT_EQ(found, L"/elsewhere/stone.png");
    // The serial number plus 1000 is taken to name no document, so nothing is found.
    EXPECT_FALSE(RhRdkFindFile(serial + 1000, L"stone.png", found));
}

TEST(RhinoDefaultRendererId, CanDifferFromTheDefaultRenderApp)
{
    const ON_UUID before = RhinoDefaultRendererId();
    const ON_UUID other = ON_CreateUuid();
    rhinohost::setDefaultRendererId(other);
    EXPECT_EQ(RhinoDefaultRendererId(), other);
    // The renderer id set here stands apart from the application's default render app.
    EXPECT_NE(RhinoDefaultRendererId(), RhinoApp().GetDefaultRenderApp());
    // Restored because the id is shared by every later test in this program.
    rhinohost::setDefaultRendererId(before);
}
