// An imported document saved as the host's JSON scene and opened again is the same document.
#include <gtest/gtest.h>

#include "ModelImporter.h"
#include "RenderContentJson.h"
#include "SceneReader.h"
#include "SceneWriter.h"
#include "TempDir.h"
#include "rhinoSdkDoc.h"

namespace fs = std::filesystem;

// Each model makes a full round trip. The scene file and the render content are written and read
// by separate calls, and the test compares each serialization of the copy against the original's.
TEST(ImportedSceneFile, SavedAndOpenedAgainUnchanged)
{
    // The four models cover binary glTF with instancing, OBJ with textures, glTF cameras and FBX.
    for (const char* model : {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "OBJ/spider.obj",
                              "glTF2/cameras/Cameras.gltf", "FBX/spider.fbx"}) {
        SCOPED_TRACE(model);
        rhinoimport::ImportReport report = rhinoimport::importModel(fs::path(Q7_ASSIMP_MODELS) / model);
        ASSERT_TRUE(report.document) << report.error;
        TempDir dir("scene");
        const fs::path file = dir / "scene.json";
        writeSceneFile(*report.document, file);

        CRhinoDoc copy;
        rhinohost::DocumentEditor editor(copy);
        // The copy is built through a DocumentEditor, the same way the importer builds a document.
        SceneReader(file).build(editor);
        // The render content is handed over as the serialized form of the original, and it is read
        // into the copy after the scene has been built.
        rhinoimport::readRenderContent(rhinoimport::writeRenderContent(*report.document), copy);
        EXPECT_EQ(sceneJson(copy), sceneJson(*report.document));
        EXPECT_EQ(rhinoimport::writeRenderContent(copy), rhinoimport::writeRenderContent(*report.document));
    }
}
