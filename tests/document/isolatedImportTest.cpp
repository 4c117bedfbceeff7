// Models are imported by a process of the host's own with limits on its memory and time: whatever
// the importer does with a model, the host goes on and the open document stays as it was.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "DocumentFixture.h"
#include "HostDocuments.h"
#include "IsolatedImport.h"
#include "PathText.h"
#include "SceneWriter.h"
#include "TempDir.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Every import makes new ids: the scene with each id text replaced by "id".
nlohmann::json withoutIds(nlohmann::json scene)
{
    if (scene.is_object() || scene.is_array()) {
        for (auto& value : scene)
            value = withoutIds(value);
    } else if (scene.is_string()) {
        const std::string text = scene.get<std::string>();
        if (text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-')
            return "id";
    }
    return scene;
}

class IsolatedImportTest : public DocumentTest {
protected:
    TempDir folder{"import"};
    // Each case runs into one limit only: the others are far away.
    const rhinoimport::ImportProcess::Limits small{size_t(256) << 20, 60, 60};
    const rhinoimport::ImportProcess::Limits littleTime{size_t(256) << 20, 1, 60};
    const rhinoimport::ImportProcess::Limits littleWait{size_t(256) << 20, 60, 1};
};

} // namespace

TEST_F(IsolatedImportTest, AnImporterThatFailsOrMisbehavesIsRefusedWithTheReason)
{
    struct Case {
        const char* model;
        const rhinoimport::ImportProcess::Limits& limits;
        const char* error;
    };
    const Case cases[] = {
        {"refuse", small, "the model is no good"},
        {"crash", small, "the importer failed on the model (Segmentation fault) (an import may take 256 MB of memory and 60 s)"},
        {"abort", small, "the importer failed on the model (Aborted)"},
        {"spin", littleTime, "the import took more than 1 s of processor time"},
        {"sleep", littleWait, "the import did not finish within 1 s"},
        {"scene {\"rhinohostScene\": 2}", small, "the importer's document cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // A sanitizer in the importer catches the fault itself and exits with its report instead
        // of the signal.
        if (std::string_view(c.model) == "crash" && !rhinoimport::ImportProcess::memoryLimited())
            continue;
        const auto model = folder / "model.fbx";
        writeText(model, c.model);
        watcher.clear();
        const rhinoimport::ImportReport report = importIsolated(model, c.limits, Q7_FAKE_IMPORTER);
        EXPECT_EQ(report.document, nullptr);
        EXPECT_THAT(report.error, StartsWith(c.error));
        EXPECT_THAT(watcher.lines(), IsEmpty());
    }
}

TEST_F(IsolatedImportTest, TheImporterGetsNoMoreMemoryThanItsLimit)
{
    if (!rhinoimport::ImportProcess::memoryLimited())
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for a limit on the address space";
    const auto model = folder / "model.ply";
    writeText(model, "eat");
    const rhinoimport::ImportReport report = importIsolated(model, small, Q7_FAKE_IMPORTER);
    ASSERT_EQ(report.document, nullptr);
    int taken = 0;
    ASSERT_EQ(std::sscanf(report.error.c_str(), "took %d MB", &taken), 1) << report.error;
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 256);
}

TEST_F(IsolatedImportTest, TheImportersSceneBecomesTheDocumentWithTheModelsPath)
{
    const auto model = folder / "model.obj";
    writeText(model, "scene {\"rhinohostScene\": 1, \"layers\": [{\"name\": \"model\"}]}");
    const rhinoimport::ImportReport report = importIsolated(model, small, Q7_FAKE_IMPORTER);
    ASSERT_NE(report.document, nullptr) << report.error;
    EXPECT_EQ(report.document->m_layer_table.LayerCount(), 1);
    EXPECT_EQ(ON_String(ON_wString(report.document->GetPathName())).str(), pathText(std::filesystem::absolute(model)));
    EXPECT_THAT(report.warnings, ::testing::ElementsAre("left out"));
    EXPECT_THAT(watcher.lines(), ::testing::Contains(StartsWith("OnEndOpenDocument")));
}

// The real importer gives the document an import in this process gives, and a model it refuses
// leaves the open document as it was.
TEST_F(IsolatedImportTest, OpeningAModelGoesThroughTheImporter)
{
    const std::filesystem::path cube = std::filesystem::path(Q7_ASSIMP_MODELS) / "PLY" / "cube.ply";
    HostDocuments documents;
    ASSERT_EQ(documents.open(cube), std::nullopt);
    const rhinoimport::ImportReport here = rhinoimport::importModel(cube);
    ASSERT_NE(here.document, nullptr) << here.error;
    EXPECT_EQ(withoutIds(sceneJson(*documents.active())), withoutIds(sceneJson(*here.document)));

    // Crafted models: a truncated one, and one whose header promises two billion vertices in four
    // bytes (assimp takes gigabytes and minutes over it without limits).
    struct Crafted {
        const char* name;
        std::string text;
        const char* reason;
    };
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\n"
                               "property float y\nproperty float z\nend_header\n";
    const Crafted crafted[] = {
        {"truncated.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n1\n", ""},
        {"promising.ply", header + std::string(4, '\0'), "the model needs more memory than an import may take"},
    };
    CRhinoDoc& kept = *documents.active();
    const std::string before = sceneJson(kept).dump();
    ::setenv("RHINOHOST_IMPORT_MEMORY_MB", "256", 1);
    for (const Crafted& c : crafted) {
        SCOPED_TRACE(c.name);
        if (*c.reason && !rhinoimport::ImportProcess::memoryLimited())
            continue;
        const auto model = folder / c.name;
        writeText(model, c.text);
        watcher.clear();
        const auto problem = documents.open(model);
        ASSERT_TRUE(problem.has_value());
        EXPECT_THAT(*problem, StartsWith(pathText(std::filesystem::absolute(model)) + ": " + c.reason));
        EXPECT_EQ(documents.active(), &kept);
        EXPECT_EQ(sceneJson(kept).dump(), before);
        EXPECT_THAT(watcher.lines(), IsEmpty());
    }
    ::unsetenv("RHINOHOST_IMPORT_MEMORY_MB");
}
