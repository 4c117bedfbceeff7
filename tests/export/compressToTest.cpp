/*
 * Tests Q7RhinoExporterTf::compressTo, which packs the exporter's working folder into an archive
 * at a target path by way of a temporary file next to that target. The fixture makes a working
 * folder, an output folder, a target with a non-ASCII name and a plug-in folder, and points the
 * exporter at the working folder. Parameterised layouts are packed and then checked three ways:
 * read back against the working folder, passed through a second archive tester, and dumped by the
 * v7ireduz tool. The progress meter is checked too. Failure cases, a failed final move and a
 * process killed while packing must each leave the target as it was. Two helpers of the exporter
 * are also tested directly.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "BuildMeter.h"
#include "SeededBytes.h"
#include "PlugInFolder.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "ZipCheck.h"
#include "common/stdpaths.h"
#include "export/q7RhinoExporterTf.h"
#include "rhinoHost/ProgressMeter.h"
#include "rhinoHost/RhinoHost.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, so the helpers can write deep paths such as
// textures/... in one call.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A model file with no operations, as a session that received nothing writes it.
std::string emptyMeshFile()
{
    // Layout of an empty model file: an eight-byte header text, four zero bytes, the payload
    // length as 8 bytes in the machine's byte order, a payload of four zero bytes, and zlib's
    // CRC-32 of the payload as 4 bytes. That totals 8 + 4 + 8 + 4 + 4 = 28 bytes.
    std::string payload(4, '\0');
    std::string file = "Q7MESH1\n";
    file.append(4, '\0');
    const uint64_t length = payload.size();
    file.append(reinterpret_cast<const char*>(&length), 8);
    file += payload;
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(payload.data()), 4));
    file.append(reinterpret_cast<const char*>(&crc), 4);
    return file;
}

// A minimal model: info.json naming its product id, an empty mesh file and a material file with no
// materials.
void writeModel(const fs::path& folder, const std::string& id)
{
    writeFile(folder / "info.json", "{\"productId\": \"" + id + "\"}");
    writeFile(folder / "1.q7Mesh", emptyMeshFile());
    writeFile(folder / "q7material.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Materials version=\"1\">\n</Materials>\n");
}

// Grouped layout: the index, the icon and two model folders, one with a non-ASCII texture name.
void makeModelFolders(const fs::path& work)
{
    // The two ids serve both as folder names and as each model's productId.
    const std::string a = "0F3A1C22-9B7E-4C1D-8E2F-1A2B3C4D5E6F", b = "A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D";
    writeFile(work / "groupInfo.json", R"({"groups":[],"models":[],"resourceDependsType":3})");
    writeFile(work / "icon.png", noise(3000, 1));
    writeModel(work / a, a);
    writeModel(work / b, b);
    // The non-ASCII texture name checks that entry names are stored as UTF-8.
    writeFile(work / a / "textures" / "木纹.jpg", noise(5000, 2));
}

// Single-model layout: the model files and the icon at the top, no index.
void makeFilesOnly(const fs::path& work)
{
    writeModel(work, "0F3A1C22-9B7E-4C1D-8E2F-1A2B3C4D5E6F");
    writeFile(work / "icon.png", noise(3000, 1));
    writeFile(work / "textures" / "wood.png", noise(2000, 3));
}

// Files in the target's folder other than the target: what a packing may have left behind.
std::set<std::string> leftovers(const fs::path& target)
{
    // Lists the target's folder. A temporary file or anything else the packing left behind shows
    // up here; an empty set means only the target remains.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(target.parent_path()))
        if (e.path() != target)
            names.insert(e.path().filename().string());
    return names;
}

class CompressTo : public testing::Test {
protected:
    // The fixture's folders exist before each test, and the exporter packs from the working
    // folder.
    void SetUp() override
    {
        fs::create_directories(work);
        fs::create_directories(out);
        exporter.workingDir = stdpaths::toWide(work);
    }

    void compress() { exporter.compressTo(stdpaths::toWide(target)); }

    TempDir dir;
    fs::path work = dir / "scene2025-12-01-14-05-09";
    fs::path out = dir / "out";
    // The target name mixes non-ASCII characters and a space, and reaches the exporter through
    // stdpaths::toWide.
    fs::path target = out / "场景 scene.q7a";
    // The plug-in folder in which the failure cases remove or replace 7z.dll.
    PlugInFolder plugIn{dir / "plug-in"};
    CRhinoDoc doc;
    Q7RhinoExporterTf exporter{&doc};
};

// models is the count the dump must list. targetExists writes an older package at the target
// first, so packing must replace an existing file.
struct Layout {
    const char* name;
    void (*make)(const fs::path&);
    size_t models;
    bool targetExists;
};

class CompressToLayouts : public CompressTo, public testing::WithParamInterface<Layout> {};

TEST_P(CompressToLayouts, PackageReadsBackByteForByteAndOpensInTheRenderer)
{
    GetParam().make(work);
    if (GetParam().targetExists)
        writeFile(target, "the package of yesterday");
    // Clears the recorded progress steps, so the record read below comes from this packing only.
    buildmeter::clear(doc);
    compress();

    EXPECT_TRUE(leftovers(target).empty()) << testing::PrintToString(leftovers(target));
    // Reads the archive back with the working folder given for comparison; readability, entry
    // errors and a CRC mismatch are reported separately.
    const ZipReport report = readZip(target, work);
    ASSERT_TRUE(report.readable) << report.failure;
    EXPECT_TRUE(report.errors.empty()) << testing::PrintToString(report.errors);
    EXPECT_EQ(report.badCrc, "");
    std::string sevenZip;
    // A second, independent archive tester must accept the package too; its output is shown on
    // failure.
    EXPECT_TRUE(sevenZipTests(target, &sevenZip)) << sevenZip;

    // The dump tool in the binary folder prints the package as JSON, which must list the models
    // and no other entries.
    const ProcessResult dump = runProcess(binaryFolder() / "v7ireduz", {"--dump", target.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto package = nlohmann::json::parse(dump.out);
    EXPECT_EQ(package["models"].size(), GetParam().models);
    EXPECT_TRUE(package["otherEntries"].empty()) << package["otherEntries"];

    const auto meter = buildmeter::record(doc);
    ASSERT_FALSE(meter.empty());
    // The meter must start with the packing label and end with an ended step.
    EXPECT_EQ(meter.front().kind, rhinohost::MeterStep::started);
    EXPECT_EQ(meter.front().label, L"Building Q7a...");
    EXPECT_EQ(meter.back().kind, rhinohost::MeterStep::ended);
}

// Each parameter's name field becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Cases, CompressToLayouts,
                         testing::Values(Layout{"ModelFoldersNewTarget", makeModelFolders, 2, false},
                                         Layout{"ModelFoldersOverExistingTarget", makeModelFolders, 2, true},
                                         Layout{"FilesOnlyNewTarget", makeFilesOnly, 1, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// With no files at all, packing still returns and the target is a readable archive with no
// entries.
TEST_F(CompressTo, AnEmptyWorkingFolderEndsTheWaitWithAnEmptyPackage)
{
    compress();
    const ZipReport report = readZip(target);
    ASSERT_TRUE(report.readable) << report.failure;
    EXPECT_TRUE(report.names.empty());
    EXPECT_TRUE(leftovers(target).empty());
}

// Each case makes the packing fail; the existing target must stay byte for byte, the caller must
// learn the reason, and no temporary file may stay behind.
struct Failure {
    const char* name;
    // Returns false when the case cannot be set up here (the test is then skipped).
    bool (*setUp)(CompressTo& test, const fs::path& plugInDir, const fs::path& work, const fs::path& out);
    // Text that the thrown message must contain.
    const char* reason;
};

class CompressToFailures : public CompressTo, public testing::WithParamInterface<Failure> {
public:
    // TearDown runs before the fixture's members, dir among them, are destroyed, so the tmpfs over
    // out is detached before the folders beneath it are touched.
    void TearDown() override
    {
        if (mounted)
            umount2(out.c_str(), MNT_DETACH);
        CompressTo::TearDown();
    }
    bool mounted = false;
    fs::path& outDir() { return out; }
};

TEST_P(CompressToFailures, KeepTheTargetAndLeaveNothingBehind)
{
    makeModelFolders(work);
    // A false return means the case needs something unavailable, such as the right to mount, and
    // the test is skipped.
    if (!GetParam().setUp(*this, plugIn.path(), work, out))
        GTEST_SKIP() << "cannot set up " << GetParam().name << " here";
    const std::string before = "the package of yesterday";
    // Known target content, compared byte for byte afterwards.
    writeFile(target, before);
    try {
        // Packing reports failure by throwing std::runtime_error, whose text must name both the
        // reason and the target path.
        compress();
        ADD_FAILURE() << "packing reported success";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(target), before);
    EXPECT_TRUE(leftovers(target).empty()) << testing::PrintToString(leftovers(target));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompressToFailures,
    testing::Values(
        Failure{"LibraryMissing",
                [](CompressTo&, const fs::path& plugIn, const fs::path&, const fs::path&) {
                    // No compression library in the plug-in folder.
                    fs::remove(plugIn / "7z.dll");
                    return true;
                },
                "compression library not found"},
        Failure{"LibraryNotUsable",
                [](CompressTo&, const fs::path& plugIn, const fs::path&, const fs::path&) {
                    fs::remove(plugIn / "7z.dll");
                    // A file under the library's name whose content cannot be loaded as a library.
                    writeFile(plugIn / "7z.dll", "MZ not a library");
                    return true;
                },
                "cannot load the compression library"},
        Failure{"EntryNameNotUtf8",
                [](CompressTo&, const fs::path&, const fs::path& w, const fs::path&) {
                    // A 0xFF byte is never valid in UTF-8, so this entry name cannot be converted.
                    writeFile(w / "textures" / "bad\xff.png", "x");
                    return true;
                },
                "its name is not UTF-8"},
        Failure{"DiskFull",
                [](CompressTo& test, const fs::path&, const fs::path& w, const fs::path& o) {
                    // A 256 KiB file system for the target's folder, and more than that to pack.
                    if (::mount("tmpfs", o.c_str(), "tmpfs", 0, "size=256k") != 0)
                        return false;
                    // Recorded so that TearDown unmounts.
                    static_cast<CompressToFailures&>(test).mounted = true;
                    // 600,000 bytes is more than the 262,144 bytes this file system holds.
                    writeFile(w / "textures" / "big.jpg", noise(600000, 9));
                    return true;
                },
                "No space left on device"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CompressTo, AFailedMoveKeepsTheCompletePackageAndNamesBothPaths)
{
    makeFilesOnly(work);
    // A folder with content cannot be replaced by a file.
    writeFile(target / "keep.txt", "mine");
    try {
        compress();
        ADD_FAILURE() << "packing reported success";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // The temporary archive is the target's stem plus "__tmp..q7a". After a failed move the
        // complete package stays there, and the message must name it.
        const fs::path kept = out / (target.stem().string() + "__tmp..q7a");
        EXPECT_NE(message.find(target.string()), std::string::npos) << message;
        EXPECT_NE(message.find(kept.string()), std::string::npos) << message;
        const ZipReport report = readZip(kept, work);
        ASSERT_TRUE(report.readable) << report.failure;
        EXPECT_TRUE(report.errors.empty());
    }
    // The folder at the target keeps its content.
    EXPECT_EQ(readFile(target / "keep.txt"), "mine");
}

// Runs in a child process (see below): packs, and dies by SIGKILL as soon as the progress meter
// starts, which is after the archive file has been created and the compression has begun.
TEST_F(CompressTo, DISABLED_ChildKilledWhilePacking)
{
    // Set only by the parent test below; without it the child has no target.
    const char* into = std::getenv("Q7_PACK_CHILD_TARGET");
    ASSERT_NE(into, nullptr);
    // Eight files of 4 << 20 = 4,194,304 bytes each, so packing is still running when the meter
    // starts.
    for (int i = 0; i < 8; ++i)
        writeFile(work / ("part" + std::to_string(i) + ".bin"), noise(4 << 20, static_cast<unsigned>(i)));
    // The meter sink kills the process at the first started step, before packing can clean up.
    buildmeter::setSink([](const rhinohost::MeterStep& step) {
        if (step.kind == rhinohost::MeterStep::started)
            std::raise(SIGKILL);
    });
    exporter.compressTo(stdpaths::toWide(fs::path(into)));
}

TEST_F(CompressTo, AKilledPackingLeavesTheTargetAsItWas)
{
    writeFile(target, "the package of yesterday");
    // The killed child never removes its own folder: it makes it inside this test's.
    const fs::path childTemp = dir / "child";
    fs::create_directories(childTemp);
    // Runs this same test binary with only the disabled child test, passing the target and a
    // temporary folder through the environment.
    const ProcessResult child =
        runProcess("/proc/self/exe",
                   {"--gtest_also_run_disabled_tests", "--gtest_filter=CompressTo.DISABLED_ChildKilledWhilePacking"},
                   {{"Q7_PACK_CHILD_TARGET", target.string()}, {"TMPDIR", childTemp.string()}});
    // The test expects a child killed by a signal to be reported as 128 plus the signal number.
    EXPECT_EQ(child.exitCode, 128 + SIGKILL) << child.out << child.err;
    EXPECT_EQ(readFile(target), "the package of yesterday");
    // The dead process's temporary file is all that is left, under its own name.
    for (const auto& name : leftovers(target))
        EXPECT_NE(name.find("__tmp."), std::string::npos) << name;
}

TEST(CompressionTotal, ReducedToASigned32BitRange)
{
    struct Case {
        uint64_t reported, total, scale;
    };
    // Totals up to 0x7FFFFFFF pass with scale 1, and larger ones are divided by a scale.
    // 0x80000000 / 2 = 0x40000000, while 0x100000000 needs 4, because halving it gives 0x80000000,
    // still out of range.
    for (const Case& c : {Case{0, 0, 1}, Case{0x7FFFFFFF, 0x7FFFFFFF, 1}, Case{0x80000000, 0x40000000, 2},
                          Case{0x100000000, 0x40000000, 4}}) {
        const auto scaled = Q7RhinoExporterTf::reduceCompressionTotal(c.reported);
        EXPECT_EQ(scaled.total, c.total) << c.reported;
        EXPECT_EQ(scaled.scale, c.scale) << c.reported;
    }
}

TEST(UniqueArchivePath, TemporaryNameNextToTheTarget)
{
    TempDir dir;
    struct Case {
        const char* target;
        std::vector<const char*> existing;
        const char* expected;
    };
    int n = 0;
    // The temporary name is the stem, then "__tmp.", then the extension with its dot. An existing
    // target changes nothing, an existing temporary name adds another "__tmp.", and a name with no
    // extension ends in "__tmp.".
    for (const Case& c : {Case{"scene.q7a", {}, "scene__tmp..q7a"},
                          Case{"scene.q7a", {"scene.q7a"}, "scene__tmp..q7a"},
                          Case{"scene.q7a", {"scene__tmp..q7a"}, "scene__tmp.__tmp..q7a"},
                          Case{"场景 ü.q7a", {}, "场景 ü__tmp..q7a"},
                          Case{"scene", {}, "scene__tmp."}}) {
        // Each case gets its own numbered folder, so files made for one case cannot affect the
        // next.
        const fs::path folder = dir / std::to_string(++n);
        fs::create_directories(folder);
        for (const char* name : c.existing)
            writeFile(folder / name, "x");
        EXPECT_EQ(Q7RhinoExporterTf::makeUniqueArchivePath(folder / c.target), folder / c.expected) << c.target;
    }
}

} // namespace
