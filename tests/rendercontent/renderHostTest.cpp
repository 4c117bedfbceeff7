// rhinohost with Import and CaptureView, run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PngFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Q7_ASSIMP_MODELS is the folder of sample models, fixed at build time.
const fs::path models = Q7_ASSIMP_MODELS;

// The host built beside this program, for the same Rhino version.
fs::path rhinohost() { return binaryFolder() / "rhinohost"; }

// Runs the host once with the given commands, separated by semicolons, and stops it after 120
// seconds.
ProcessResult runHost(const std::string& commands)
{
    return runProcess(rhinohost(), {"--run", commands}, {}, {}, std::chrono::seconds(120));
}

// Quoted so that a name with spaces, like "engine again.json", stays one argument.
std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

} // namespace

TEST(RhinohostRender, ImportThenCaptureViewWritesThePicture)
{
    TempDir dir("capture");
    const fs::path picture = dir / "out.png";
    // Import and CaptureView in the same run, so the view holds the imported model.
    const ProcessResult result = runHost("Import " +
                                         quoted(models / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb") +
                                         "; CaptureView " + quoted(picture));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Imported "), std::string::npos) << result.out;
    const PngFile png = PngFile::read(picture);
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(png.height, 256);
    // The model covers a good part of the picture.
    int model = 0;
    // Pixels differing from the grey background (200, 200, 200) belong to the model; more than
    // 65536 / 10 = 6553 of them must differ.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (png.pixel(x, y)[0] != 200 || png.pixel(x, y)[1] != 200 || png.pixel(x, y)[2] != 200)
                ++model;
    EXPECT_GT(model, 256 * 256 / 10);
}

TEST(RhinohostRender, CaptureViewSaysWhenThePictureCannotBeWritten)
{
    TempDir dir("capture");
    const ProcessResult result = runHost("Import " + quoted(models / "OBJ/box.obj") + "; CaptureView " +
                                         quoted(dir / "out.bmp"));
    // A .bmp name is refused, the run fails, and no file appears.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.out.find("could not be written (a PNG file name is needed)"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
}

TEST(RhinohostRender, RefusedFileLeavesTheDocumentAndSaysWhy)
{
    TempDir dir("capture");
    // A malformed file makes Import fail with a message.
    const ProcessResult result = runHost("Import " + quoted(models / "invalid/malformed.obj"));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.out.find("Unable to import "), std::string::npos) << result.out;
    // Without an imported model there is no view to capture.
    const ProcessResult capture = runHost("CaptureView " + quoted(dir / "out.png"));
    EXPECT_NE(capture.out.find("CaptureView: there is no active view"), std::string::npos) << capture.out;
    EXPECT_FALSE(fs::exists(dir / "out.png"));
}

TEST(RhinohostRender, ImportedModelSavesAsASceneThatReopensUnchanged)
{
    TempDir dir("import");
    const fs::path first = dir / "engine.json";
    const fs::path second = dir / "engine again.json";
    // The first run imports and saves. The second opens that file with --doc and saves it again,
    // and the two files must match byte for byte.
    const ProcessResult imported = runHost(
        "Import " + quoted(models / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb") + "; SaveAs " + quoted(first));
    ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    const ProcessResult reopened =
        runProcess(rhinohost(), {"--doc", first.string(), "--run", "SaveAs " + quoted(second)}, {}, {},
                   std::chrono::seconds(120));
    ASSERT_EQ(reopened.exitCode, 0) << reopened.out << reopened.err;
    const auto read = [](const fs::path& file) {
        // Read in binary, so line endings are compared as written.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string text = read(first);
    // The saved text must keep an "instance" key for the engine's block references.
    EXPECT_NE(text.find("\"instance\""), std::string::npos) << "the engine keeps its block references";
    EXPECT_EQ(read(second), text);
}

TEST(RhinohostRender, DocOfAModelFileImportsIt)
{
    TempDir dir("import");
    const fs::path picture = dir / "out.png";
    const ProcessResult result =
        runProcess(rhinohost(),
                   {"--doc", (models / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb").string(), "--run",
                    "CaptureView " + quoted(picture)},
                   {}, {}, std::chrono::seconds(120));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(PngFile::read(picture).width, 256);

    const ProcessResult refused = runProcess(
        rhinohost(), {"--doc", (models / "invalid/malformed.obj").string(), "--run", "CaptureView " + quoted(picture)},
        {}, {}, std::chrono::seconds(120));
    // A refused model makes the run fail, with a message that starts with the file name.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.out.find("malformed.obj: "), std::string::npos) << refused.out;
}
