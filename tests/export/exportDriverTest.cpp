// The export driver end to end in this process: the four layouts read back from the package, and
// every way out leaving no working folder and the target either complete or as it was.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "PlugInFolder.h"
#include "Q7PluginTesting.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "ZipCheck.h"
#include "common/stdpaths.h"
#include "export/q7RhinoExporterTf.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoHost/CustomRenderMeshManager.h"
#include "rhinoHost/RhinoHost.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so a vanished
// target fails the comparison with its old text instead of throwing.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own temporary folder, plug-in folder and document built in SetUp. The target
// sits alone in out, so anything else found there afterwards was left by the driver or planted by
// the test.
class ExportDriver : public testing::Test {
protected:
    void SetUp() override
    {
        // out must exist before the driver writes the target there and before leftBeside lists it.
        fs::create_directories(out);
        // Three layer levels, a Rhino group across layers, a block instance.
        build.layer(L"A").layer(L"A1", L"A").layer(L"A11", L"A1").layer(L"B").group(L"G")
            .definition(L"Chair").mesh(L"seat").endDefinition()
            .mesh(L"a").on(L"A").mesh(L"a1").on(L"A1").mesh(L"a11").on(L"A11").mesh(L"b").on(L"B")
            .mesh(L"g1").on(L"A1").inGroup(L"G").mesh(L"g2").on(L"B").inGroup(L"G")
            .instance(L"chair", L"Chair", ON_Xform::TranslationTransformation(5, 0, 0)).on(L"B");
        build.done();
    }
    // Builds ByDoc options that select every top-level object for the given group level and merge
    // flag. The seat is not listed because it is reached only through the chair instance.
    ExportOptions options(int level, bool merge)
    {
        ExportOptions o;
        o.exportMode = ExportMode::ByDoc;
        o.groupLevel = level;
        o.mergeObjects = merge;
        for (const wchar_t* name : {L"a", L"a1", L"a11", L"b", L"g1", L"g2", L"chair"})
            o.objects.insert(&build.object(name));
        // The target name holds non-ASCII characters and a space, so it goes to the driver as a
        // wide string.
        o.targetPath = stdpaths::toWide(target);
        return o;
    }

    // Everything beside the target in its folder: nothing may be left there.
    std::set<std::string> leftBeside() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path() != target)
                names.insert(e.path().filename().string());
        return names;
    }

    // Members are initialised in declaration order: out needs dir, target needs out, and build
    // needs doc, so this order must stay.
    TempDir dir;
    fs::path out = dir / "out";
    fs::path target = out / std::u8string(u8"场景 scene.q7a");
    // The failure test removes 7z.dll from this folder to take the packing library away from the
    // driver.
    PlugInFolder plugIn{dir / "plug-in"};
    CRhinoDoc doc;
    DocumentBuilder build{doc};
};

TEST_F(ExportDriver, TheFourLayoutsAtOneAndSeveralWorkers)
{
    // The models entries are sorted because the index lists models in the order their tasks
    // finished, which changes with the worker count. Groups come parent first and are compared as
    // listed.
    struct Case {
        int level;
        bool merge;
        std::vector<std::string> groups; // titles
        std::vector<std::string> models; // "title<parent title", sorted
    };
    // Default Group counts as the first level. At level 3 the groups are Default Group, A, A1 and
    // B, so a11, whose layer A11 lies below that depth, becomes a model of A1. At level 1 with
    // merging, A and B are whole models under Default Group. Level 0 writes a single package with
    // no index.
    const Case cases[] = {
        {0, true, {}, {}},
        {1, true, {"Default Group"}, {"A<Default Group", "B<Default Group"}},
        {2, false, {"Default Group", "A", "B"}, {"G<A", "a11<A", "a1<A", "a<A", "b<B", "chair<B"}},
        {3, false, {"Default Group", "A", "A1", "B"}, {"G<A1", "a11<A1", "a1<A1", "a<A", "b<B", "chair<B"}},
    };
    // Each layout is checked with one worker and with four, so it must not depend on how the tasks
    // are shared out.
    for (unsigned workers : {1u, 4u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", workers " + std::to_string(workers));
            q7plugin::testing::setJournalEnabled(true);
            q7plugin::testing::clearJournal();
            {
                // The driver is scoped so its destructor has run before the journal is read, and
                // sessions destroyed only then still count.
                Q7RhinoExporterTf driver(&doc);
                driver.workerCount = workers;
                driver.exportToQ7a(options(c.level, c.merge));
            }
            // Every model's session, merged ones included, is gone with the driver.
            std::set<uint64_t> created, destroyed;
            std::vector<int> modes;
            for (const auto& entry : q7plugin::testing::journal()) {
                if (entry.function == "CreateSession")
                    created.insert(entry.session);
                else if (entry.function == "DestroySession")
                    destroyed.insert(entry.session);
                else if (entry.function == "SetSyncMode")
                    modes.push_back(entry.args["mode"]);
            }
            // The journal is turned off before the first ASSERT can leave the test early, so no
            // later test starts with it on.
            q7plugin::testing::setJournalEnabled(false);
            EXPECT_FALSE(created.empty());
            EXPECT_EQ(destroyed, created);
            // SetSyncMode must be called exactly twice, with 0 and then with 1.
            EXPECT_EQ(modes, (std::vector<int>{0, 1}));
            EXPECT_EQ(leftBeside(), std::set<std::string>{}) << "no working folder, no temporary archive";
            const ZipReport zip = readZip(target);
            ASSERT_TRUE(zip.readable) << zip.failure;
            // Besides the test's own reader, the archive must also pass sevenZipTests.
            EXPECT_TRUE(sevenZipTests(target));
            const std::set<std::string> names(zip.names.begin(), zip.names.end());
            // At level 0 there is no index to read, only the single model's files at the archive
            // root.
            if (c.level == 0) {
                EXPECT_FALSE(names.contains("groupInfo.json"));
                EXPECT_TRUE(names.contains("info.json") && names.contains("1.q7Mesh") && names.contains("q7material.xml"));
                continue;
            }
            ASSERT_TRUE(names.contains("groupInfo.json"));
            // The index read back from the package.
            const auto result = runProcess(
                "/usr/bin/python3",
                {"-c", "import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('groupInfo.json').decode())",
                 target.string()},
                {}, {}, std::chrono::seconds(30));
            // Python's zipfile reads groupInfo.json out of the archive independently of readZip.
            // The 30-second limit keeps a hung interpreter from stalling the suite.
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const nlohmann::json index = nlohmann::json::parse(result.out);
            // Group ids are mapped to titles so each model can be written as "title<parent title",
            // matching the Case format.
            std::map<std::string, std::string> titles;
            std::vector<std::string> groups, models;
            for (const auto& g : index["groups"]) {
                titles[g["id"]] = g["title"];
                groups.push_back(g["title"]);
            }
            for (const auto& m : index["models"]) {
                models.push_back(m["title"].get<std::string>() + "<" + titles[m["parent"]]);
                std::string folder = m["id"];
                // Model folders are named by the model's id in upper case, and every model, merged
                // ones included, needs its own 1.q7Mesh.
                std::transform(folder.begin(), folder.end(), folder.begin(), ::toupper);
                EXPECT_TRUE(names.contains(folder + "/1.q7Mesh")) << "a model folder per model: " << folder;
                const bool instance = m["title"] == "chair";
                // Only the chair instance exported on its own has autoAlignToWorld off. At level 2
                // without merging it is false for chair and true for the rest; at level 1 with
                // merging it is true for every model.
                EXPECT_EQ(m["autoAlignToWorld"], !instance || c.merge);
            }
            std::sort(models.begin(), models.end());
            EXPECT_EQ(groups, c.groups);
            EXPECT_EQ(models, c.models);
        }
    }
}

TEST_F(ExportDriver, AFailureLeavesTheTargetAsItWasAndNothingBeside)
{
    // The target already holds a package, and after each failure it must read back unchanged.
    std::ofstream(target) << "the package of yesterday";
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string reason;
    };
    // Spoils are not undone, so the second case runs with the packing library still gone. It
    // passes only if the missing folder is reported first, as its reason says.
    const Case cases[] = {
        {"the packing library is missing", [&] { fs::remove(plugIn.path() / "7z.dll"); }, "packing"},
        {"the target's folder is not there",
         [&] { fs::rename(out, dir / "elsewhere"); },
         "working folder"},
    };
    for (const Case& c : cases) {
        c.spoil();
        Q7RhinoExporterTf driver(&doc);
        try {
            driver.exportToQ7a(options(2, false));
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
        // After out is renamed there is no folder to look in, so the target and leftover checks
        // apply only while out exists.
        if (fs::exists(out)) {
            EXPECT_EQ(readText(target), "the package of yesterday") << c.what;
            EXPECT_EQ(leftBeside(), std::set<std::string>{}) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(out)) << c.what << ": nothing made";
        }
    }
}

TEST_F(ExportDriver, AModelFileThatCannotBeWrittenFailsTheExportAndLeavesNothing)
{
    // Two pages of file system for the target's folder: the old package takes one, the first
    // model's files need more.
    if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    // Mounting needs rights the test may not have, hence the skip. Unmount's destructor detaches
    // the mount on every way out of the test, failed ASSERTs and exceptions included.
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{out};
    std::ofstream(target) << "the package of yesterday";
    Q7RhinoExporterTf driver(&doc);
    driver.workerCount = 1;
    try {
        driver.exportToQ7a(options(2, false));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        // The runtime_error must name the failed write.
        EXPECT_NE(std::string(e.what()).find("Failed to write"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readText(target), "the package of yesterday");
    EXPECT_EQ(leftBeside(), std::set<std::string>{});
}

TEST_F(ExportDriver, ATakenWorkingFolderIsLeftAlone)
{
    // A folder of the user's with the name the export would take this second or the next two, and
    // a file with the first other name.
    const auto now = std::time(nullptr);
    std::vector<fs::path> theirs;
    for (std::time_t t : {now, now + 1, now + 2}) {
        // The stamp follows the working folder's name, which is the target's stem followed by the
        // local time to the second. Three seconds allow for the clock moving on before the driver
        // picks its name.
        const std::string stamp = fmt::format("{:%Y-%m-%d-%H-%M-%S}", fmt::localtime(t));
        fs::path folder = out / (target.stem().u8string() + std::u8string(stamp.begin(), stamp.end()));
        fs::create_directories(folder);
        std::ofstream(folder / "mine.txt") << "keep";
        fs::path file = folder;
        file += "-2";
        std::ofstream(file) << "keep";
        theirs.push_back(folder / "mine.txt");
        theirs.push_back(file);
    }
    Q7RhinoExporterTf driver(&doc);
    driver.exportToQ7a(options(2, false));
    for (const fs::path& file : theirs)
        EXPECT_EQ(readText(file), "keep") << file;
    // leftBeside counts each of the three folders once plus the three files, six entries. theirs
    // holds one mine.txt per folder plus the same three files, also six, so the driver left
    // nothing more.
    EXPECT_EQ(leftBeside().size(), theirs.size());
    // The export still succeeds under a free name.
    EXPECT_TRUE(readZip(target).readable);
}

// An object whose mesher breaks: the exception comes from the collection, on the
// user-interface thread, with export mode on.
class MeshingFails : public CRhinoMeshObject {
public:
    using CRhinoMeshObject::CRhinoMeshObject;
    // Throws from IsMeshable, so the failure comes while the driver asks whether the object can be
    // meshed.
    bool IsMeshable(ON::mesh_type) const override { throw std::runtime_error("the mesher broke"); }
};

TEST_F(ExportDriver, AnExceptionWhileCollectingLeavesNothingAndSyncModeOn)
{
    std::ofstream(target) << "the package of yesterday";
    ON_Mesh mesh;
    // A one-vertex mesh is enough to construct the object.
    mesh.m_V.Append(ON_3fPoint(0, 0, 0));
    const MeshingFails broken(mesh);
    ExportOptions o = options(2, false);
    // ByObjectSelection with only the broken object, so it is the one collected.
    o.exportMode = ExportMode::ByObjectSelection;
    o.objects = {&broken};

    q7plugin::testing::setJournalEnabled(true);
    q7plugin::testing::clearJournal();
    {
        Q7RhinoExporterTf driver(&doc);
        try {
            driver.exportToQ7a(o);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            // The mesher's exception reaches the caller with its message unchanged.
            EXPECT_STREQ(e.what(), "the mesher broke");
        }
    }
    std::vector<int> modes;
    for (const auto& entry : q7plugin::testing::journal())
        if (entry.function == "SetSyncMode")
            modes.push_back(entry.args["mode"]);
    q7plugin::testing::setJournalEnabled(false);
    // Even after the exception, SetSyncMode is set back to 1.
    EXPECT_EQ(modes, (std::vector<int>{0, 1}));
    EXPECT_EQ(readText(target), "the package of yesterday");
    EXPECT_EQ(leftBeside(), std::set<std::string>{});
}

} // namespace

namespace {

// The preview is the document's active view; the Rhino 6 build asks the application for its
// active view instead, which belongs to the active document.
TEST_F(ExportDriver, ThePreviewShowsTheActiveView)
{
    build.view(L"Perspective", ON::perspective_view, true).done();
    // Each call runs a full export with its own driver and reports whether icon.png, the preview,
    // is in the package.
    auto previewWritten = [&] {
        {
            Q7RhinoExporterTf driver(&doc);
            driver.exportToQ7a(options(1, true));
        }
        const ZipReport zip = readZip(target);
        EXPECT_TRUE(zip.readable) << zip.failure;
        return std::find(zip.names.begin(), zip.names.end(), "icon.png") != zip.names.end();
    };
    // The active document starts cleared, so both builds are first tried without one.
    rhinohost::setActiveDoc(nullptr);
    if (buildversion::kMajor == 6) {
        EXPECT_FALSE(previewWritten()) << "no active document, so no active view";
        rhinohost::setActiveDoc(&doc);
        EXPECT_TRUE(previewWritten());
        // Cleared again so that no later test sees this test's document as active once it is
        // destroyed.
        rhinohost::setActiveDoc(nullptr);
    } else {
        EXPECT_TRUE(previewWritten()) << "the document's own active view";
    }
}

} // namespace

namespace {

// Models of their own are exported by several workers at once, each asking for the custom render
// meshes of its object, which reach the package. Rhino 7's custom render mesh manager is asked by
// one thread at a time; Rhino 8 asks the objects themselves.
TEST_F(ExportDriver, CustomRenderMeshesReachThePackageFromSeveralWorkers)
{
    // Six curves, each given one custom render mesh, checked against the journal and the manager's
    // record.
    constexpr int kPiped = 6;
    ExportOptions o = options(2, false);
    // Only the curves are exported, so the layout selection is replaced.
    o.objects.clear();
    build.view(L"Perspective", ON::perspective_view, true);
    for (int i = 0; i < kPiped; ++i)
        build.curve(L"piped " + std::to_wstring(i)).on(L"A");
    build.done();
    for (int i = 0; i < kPiped; ++i) {
        const CRhinoObject& piped = build.object(L"piped " + std::to_wstring(i));
        rhinohost::CustomRenderMeshSetup setup;
        setup.provider = true;
        // Each curve's instance is a triangle moved i units along x, so each curve adds exactly
        // one triangle.
        setup.instances.push_back({piped.Id(), std::make_shared<const ON_Mesh>(triangle()), nullptr,
                                   ON_Xform::TranslationTransformation(i, 0, 0)});
        // build.object hands out const objects, and the setup is attached to the document's own
        // object.
        rhinohost::setCustomRenderMeshes(const_cast<CRhinoObject&>(piped), setup);
        o.objects.insert(&piped);
    }

    // Each call of the manager lasts long enough for callers that do not take turns to meet.
    rhinohost::resetCustomRenderMeshManagerRecord(std::chrono::milliseconds(2));
    q7plugin::testing::setJournalEnabled(true);
    q7plugin::testing::clearJournal();
    {
        Q7RhinoExporterTf driver(&doc);
        driver.workerCount = 4;
        driver.exportToQ7a(o);
    }
    // The record is copied before it is reset.
    const rhinohost::CustomRenderMeshManagerRecord record = rhinohost::customRenderMeshManagerRecord();
    rhinohost::resetCustomRenderMeshManagerRecord();
    std::vector<int> triangles;
    for (const auto& entry : q7plugin::testing::journal())
        if (entry.function == "MaxAddTriangles")
            triangles.push_back(entry.args["triangleCount"]);
    q7plugin::testing::setJournalEnabled(false);

    // The curves have no meshes of their own; the document's other objects are boxes.
    EXPECT_EQ(std::count(triangles.begin(), triangles.end(), 1), kPiped) << "each curve's custom mesh";
    EXPECT_TRUE(readZip(target).readable);
    if (buildversion::kMajor >= 8) {
        EXPECT_EQ(record.calls, 0);
    } else {
        // On Rhino 7 and 6 the manager is asked at least twice per curve, which is at least 12
        // calls here.
        EXPECT_GE(record.calls, 2 * kPiped) << "the meshable test and the walk of each object";
    }
    if (buildversion::kMajor == 7) {
        // On Rhino 7, no two workers were ever inside the manager at once.
        EXPECT_EQ(record.mostCallersAtOnce, 1);
    }
}

} // namespace
