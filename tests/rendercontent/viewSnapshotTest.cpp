/*
 * Tests captureViewSnapshot and renderViewToDib on a BoxScene view. The snapshot is a 256 by 256
 * PNG that must equal, pixel for pixel, the drawing this build's Rhino version makes. A wide
 * client keeps the box in the middle, capture fails with no view or without the Rendered display
 * mode, and block references draw through their definitions. Empty pixels are grey (200, 200,
 * 200).
 */
#include "geometry/q7ViewSnapshot.h"

#include <gtest/gtest.h>

#include "ImportContext.h"
#include "PngFile.h"
#include "SceneFixture.h"
#include "TempDir.h"
#include "rhinoHost/Display.h"

namespace {

// The drawn background grey; anything else is taken as model.
bool isBackground(const unsigned char* p) { return p[0] == 200 && p[1] == 200 && p[2] == 200; }

} // namespace

TEST(ViewSnapshot, WritesA256SquarePictureOfTheModelInItsMaterialColour)
{
    // An 800 by 400 client, so the square picture comes from a view that is not square.
    BoxScene scene(800, 400);
    TempDir dir("snapshot");
    const std::filesystem::path file = dir / "icon.png";
    ASSERT_TRUE(captureViewSnapshot(scene.view, rhinoimport::widePath(file)));
    const PngFile png = PngFile::read(file);
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(png.height, 256);
    const unsigned char* centre = png.pixel(128, 128);
    // At the centre, red is more than twice green and blue, the colour of the box's material.
    EXPECT_GT(centre[0], 2 * centre[1]);
    EXPECT_GT(centre[0], 2 * centre[2]);
    // A pixel near the corner stays background.
    EXPECT_TRUE(isBackground(png.pixel(2, 2)));
}

// Rhino 8 draws the view at its client size and scales the drawing down to 256 × 256; Rhino 7 and
// 6 draw the view straight into 256 × 256. The picture is that drawing, pixel for pixel.
TEST(ViewSnapshot, IsTheViewDrawnAsItsRhinoVersionDrawsIt)
{
    BoxScene scene(800, 400);
    TempDir dir("snapshot");
    ASSERT_TRUE(captureViewSnapshot(scene.view, rhinoimport::widePath(dir / "icon.png")));
    const PngFile png = PngFile::read(dir / "icon.png");

    CRhinoDib drawn;
#if Q7_RHINO_VERSION >= 8
    ASSERT_TRUE(renderViewToDib(*scene.view, ON_4iRect(0, 0, 800, 400), drawn));
    drawn.Resize(ON_2iSize(256, 256), 1);
#else
    ASSERT_TRUE(renderViewToDib(*scene.view, ON_4iRect(0, 0, 256, 256), drawn));
#endif
    // Same size before comparing, so the loop below reads inside both pictures.
    ASSERT_EQ(drawn.Size(), ON_2iSize(png.width, png.height));
    int differing = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const unsigned char* p = png.pixel(x, y);
            // Every pixel that differs in any channel counts.
            differing += drawn.Pixel(x, y) != ON_Color(p[0], p[1], p[2]);
        }
    EXPECT_EQ(differing, 0);
}

// Drawn at the client size first: a wide view squeezed into the square keeps the box inside
// the middle columns.
TEST(ViewSnapshot, RendersAtTheClientSize)
{
    BoxScene scene(800, 400);
    CRhinoDib dib;
    ASSERT_TRUE(renderViewToDib(*scene.view, ON_4iRect(0, 0, 800, 400), dib));
    EXPECT_EQ(dib.Size(), ON_2iSize(800, 400));
    // The centre (400, 200) shows the box, while (20, 200) near the left edge is background.
    EXPECT_NE(dib.Pixel(400, 200), ON_Color(200, 200, 200));
    EXPECT_EQ(dib.Pixel(20, 200), ON_Color(200, 200, 200));
}

TEST(ViewSnapshot, FailsWithoutTheRenderedModeOrAView)
{
    BoxScene scene;
    TempDir dir("snapshot");
    EXPECT_FALSE(captureViewSnapshot(nullptr, rhinoimport::widePath(dir / "none.png")));
    rhinohost::setDisplayModeAvailable(ON_StandardDisplayModeId::Rendered, false);
    const bool captured = captureViewSnapshot(scene.view, rhinoimport::widePath(dir / "icon.png"));
    // Rendered mode is turned back on before asserting, so a failure does not leave it off for
    // later tests.
    rhinohost::setDisplayModeAvailable(ON_StandardDisplayModeId::Rendered, true);
    EXPECT_FALSE(captured);
    // A failed capture writes no file.
    EXPECT_FALSE(std::filesystem::exists(dir / "icon.png"));
}

// Block references are drawn through their definitions.
TEST(ViewSnapshot, DrawsBlockReferencesThroughTheirDefinitions)
{
    BoxScene scene(200, 200);
    CRhinoDib before;
    ASSERT_TRUE(renderViewToDib(*scene.view, ON_4iRect(0, 0, 200, 200), before));

    ON_InstanceDefinition definition;
    definition.SetId(ON_CreateUuid());
    definition.SetName(L"Small box");
    std::vector<rhinohost::NewObject> members(1);
    // A 0.2 box mesh as the definition's only member.
    members[0].object = std::make_unique<CRhinoMeshObject>(boxMesh(0.2));
    scene.editor.addInstanceDefinition(definition, std::move(members));
    // Placed between the box and the camera, so it covers the middle.
    scene.editor.addObject(std::make_unique<CRhinoInstanceObject>(
                               definition.Id(), ON_Xform::TranslationTransformation(ON_3dVector(2.4, -3.2, 2.0))),
                           ON_3dmObjectAttributes());
    CRhinoDib after;
    ASSERT_TRUE(renderViewToDib(*scene.view, ON_4iRect(0, 0, 200, 200), after));
    // The centre pixel changes only because the block reference now covers it.
    EXPECT_NE(before.Pixel(100, 100), after.Pixel(100, 100));
}
