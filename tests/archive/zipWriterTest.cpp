/*
 * Tests the archive writer from the outside. Each test builds a folder tree on disk and packs it
 * through ZipWriter, using the archive library found next to the test binary. It then reads the
 * result back with readZip and with external checkers, and compares names, compression methods and
 * CRCs. Other tests cover the entry order, an empty run, the order and threads of the total and
 * progress callbacks, and library files that fail to load. Bad inputs must throw ArchiveError with
 * a clear message, leave no output file and leave no input open. One large case needs ZIP64
 * records.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "SeededBytes.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "ZipCheck.h"
#include "archive/ArchiveLibrary.h"
#include "archive/ZipWriter.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Creates missing parent folders first, so the builders below can write at any depth in one
    // call.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path library()
{
    return binaryFolder() / "7z.dll";
}

// A working folder shaped like an export: model folders with textures, the index and the icon.
void makeModelFolders(const fs::path& root)
{
    // Fixed folder names, so every run produces the same entry names.
    const std::string a = "0F3A1C22-9B7E-4C1D-8E2F-1A2B3C4D5E6F", b = "A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D";
    writeFile(root / "groupInfo.json", R"({"groups":[],"models":[],"resourceDependsType":3})");
    writeFile(root / "icon.png", noise(5000, 1));
    for (const auto& id : {a, b}) {
        writeFile(root / id / "info.json", R"({"productId": ")" + id + R"("})");
        writeFile(root / id / "1.q7Mesh", compressible(40000, 2));
        writeFile(root / id / "q7material.xml", "<Materials version=\"1\"/>");
    }
    // Non-ASCII names check that entry names are written as UTF-8.
    writeFile(root / a / "textures" / "木纹 oak.jpg", noise(3000, 3));
    // With the 64 KiB chunk size set in the round trip, 200000 bytes make four chunks: three full
    // ones and one of 3392 bytes.
    writeFile(root / a / "textures" / "Ärger.png", noise(200000, 4));  // several chunks, stored
    writeFile(root / b / "1.q7Mesh", compressible(300000, 5));          // several chunks, deflated
    // Chunks of zeros between chunks of data: the compressor switches its strategy and back.
    writeFile(root / b / "padded.bin", compressible(70000, 6) + std::string(200000, '\0') + compressible(70000, 7));
    // A zero-length file must still produce an entry, which the round trip expects to be stored.
    writeFile(root / b / "empty.txt", "");
    // A folder with no files must still appear as a folder entry.
    fs::create_directories(root / b / "textures");                     // an empty folder
}

void makeFilesOnly(const fs::path& root)
{
    writeFile(root / "info.json", R"({"productId": "0F3A1C22-9B7E-4C1D-8E2F-1A2B3C4D5E6F"})");
    writeFile(root / "1.q7Mesh", compressible(250000, 6));
    writeFile(root / "q7material.xml", "<Materials version=\"1\"/>");
    writeFile(root / "icon.png", noise(1000, 7));
    // A one-byte image is the smallest non-empty stored entry.
    writeFile(root / "textures" / "ß.jpeg", noise(1, 8));
}

// Adds the folder's content the way the packing does: folders as folders, files as files.
void addContent(archive::ZipWriter& writer, const fs::path& root)
{
    // directory_iterator gives no fixed order, so the top-level entries are sorted to make each
    // archive the same on every run.
    std::set<fs::path> sorted;
    for (const auto& e : fs::directory_iterator(root))
        sorted.insert(e.path());
    for (const auto& p : sorted) {
        if (fs::is_directory(p))
            writer.addDirectory(p.string());
        else
            writer.addFile(p.string());
    }
}

// Many tiny files around a few large ones: batches of whole files, and files cut into pieces whose
// streams are joined, side by side in one archive.
void makeTinyAndLarge(const fs::path& root)
{
    // i / 3 puts three files in each folder, m0 through m499. i % 700 and i % 5 set the sizes, so
    // some files are empty. For example, i = 0 gives info.json in m0, i = 1 gives a 1-byte
    // model.bin, and i = 2 gives a 2-byte tex.png.
    for (int i = 0; i < 1500; ++i) {
        const fs::path model = root / ("m" + std::to_string(i / 3));
        switch (i % 3) {
        case 0: writeFile(model / "info.json", R"({"productId": ")" + std::to_string(i) + R"("})"); break;
        case 1: writeFile(model / "model.bin", compressible(static_cast<size_t>(i % 700), static_cast<unsigned>(i))); break;
        default: writeFile(model / "tex.png", noise(static_cast<size_t>(i % 5), static_cast<unsigned>(i))); break;
        }
    }
    // Written into a folder that already holds tiny files. Its 900000 + 300000 + 123457 = 1323457
    // bytes mix compressible runs with noise inside a single file.
    writeFile(root / "m100" / "1.q7Mesh", compressible(900000, 1) + noise(300000, 2) + compressible(123457, 3));
    // Long runs of zeros on either side of a single data byte.
    writeFile(root / "m200" / "1.q7Mesh", std::string(500000, '\0') + compressible(1, 4) + std::string(333333, '\0'));
    writeFile(root / "m300" / "big.jpg", noise(700001, 5));
    writeFile(root / "m400" / "1.q7Mesh", compressible(65537, 6));  // one byte over a unit
}

struct RoundTrip {
    const char* layout;
    void (*make)(const fs::path&);
    unsigned threads;
};

// The layouts are packed with one thread and with several, so results must not depend on how work
// is split between threads.
class ZipWriterRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ZipWriterRoundTrip, ReadsBackByteForByte)
{
    TempDir dir;
    const fs::path work = dir / "work";
    GetParam().make(work);
    const fs::path out = dir / "scene.q7a";
    {
        archive::ArchiveLibrary lib(library().string());
        archive::ZipWriter writer(lib);
        writer.setThreadsCount(GetParam().threads);
        writer.setChunkSize(64 * 1024);
        addContent(writer, work);
        writer.compressTo(out.string());
    }
    // Reads the archive back against the working folder it was built from.
    const ZipReport report = readZip(out, work);
    ASSERT_TRUE(report.readable) << report.failure;
    EXPECT_TRUE(report.errors.empty()) << testing::PrintToString(report.errors);
    EXPECT_EQ(report.badCrc, "");
    EXPECT_TRUE(report.notUtf8.empty());
    std::string sevenZip, unzip;
    EXPECT_TRUE(sevenZipTests(out, &sevenZip)) << sevenZip;
    EXPECT_TRUE(unzipTests(out, &unzip)) << unzip.substr(0, 2000);
    // Images are stored as they are; everything else is deflated when that makes it smaller.
    for (const auto& [name, method] : report.methods) {
        // Method 0 is stored and method 8 is deflate. Names ending in "/" are folders. Files other
        // than images and 1.q7Mesh are not checked here.
        if (name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg") || name.ends_with("/") ||
            name.ends_with("empty.txt")) {
            EXPECT_EQ(method, 0) << name;
        } else if (name.ends_with("1.q7Mesh")) {
            EXPECT_EQ(method, 8) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ZipWriterRoundTrip,
                         testing::Values(RoundTrip{"ModelFolders", makeModelFolders, 1},
                                         RoundTrip{"ModelFolders", makeModelFolders, 4},
                                         RoundTrip{"FilesOnly", makeFilesOnly, 3},
                                         RoundTrip{"TinyAndLarge", makeTinyAndLarge, 1},
                                         RoundTrip{"TinyAndLarge", makeTinyAndLarge, 6}),
                         [](const auto& param) {
                             // Gives each case a name such as "ModelFoldersOn4", which tells apart
                             // cases that share a layout.
                             return std::string(param.param.layout) + "On" + std::to_string(param.param.threads);
                         });

TEST(ZipWriter, WritesEntriesInAddingOrderWithFolderContentSorted)
{
    TempDir dir;
    writeFile(dir / "w" / "z.txt", "z");
    writeFile(dir / "w" / "m" / "b.txt", "b");
    writeFile(dir / "w" / "m" / "a" / "x.txt", "x");
    writeFile(dir / "w" / "a.txt", "a");
    archive::ArchiveLibrary lib(library().string());
    archive::ZipWriter writer(lib);
    writer.addFile((dir / "w" / "z.txt").string());
    // The trailing slash must not change the entry name: the folder is still named "m/".
    writer.addDirectory((dir / "w" / "m").string() + "/");
    writer.addFile((dir / "w" / "a.txt").string());
    writer.compressTo((dir / "out.zip").string());
    const ZipReport report = readZip(dir / "out.zip");
    ASSERT_TRUE(report.readable) << report.failure;
    // Each added item is named from its own name down, and keeps the order it was added in. A
    // folder's own entry comes before its content, and the content is sorted, so "m/a/" and its
    // file come before "m/b.txt".
    EXPECT_EQ(report.names, (std::vector<std::string>{"z.txt", "m/", "m/a/", "m/a/x.txt", "m/b.txt", "a.txt"}));
}

TEST(ZipWriter, AnEmptyRunWritesAnEmptyArchiveAndReportsATotalOfZero)
{
    TempDir dir;
    fs::create_directories(dir / "empty");
    archive::ArchiveLibrary lib(library().string());
    archive::ZipWriter writer(lib);
    std::vector<uint64_t> totals;
    // Even with nothing to pack, the total is reported exactly once, as 0.
    writer.setTotalCallback([&](uint64_t t) { totals.push_back(t); });
    writer.setProgressCallback([](uint64_t) { return true; });
    writer.compressTo((dir / "out.zip").string());
    EXPECT_EQ(totals, std::vector<uint64_t>{0});
    const ZipReport report = readZip(dir / "out.zip");
    ASSERT_TRUE(report.readable) << report.failure;
    EXPECT_TRUE(report.names.empty());
}

TEST(ZipWriter, TotalComesOnceBeforeProgressWhichRisesToItOnCompressingThreads)
{
    TempDir dir;
    // Sizes 100000 + 7919·i are not multiples of the chunk size, so chunks of many lengths occur.
    // The twelve sizes sum to 1200000 + 7919·66 = 1722654 bytes.
    for (int i = 0; i < 12; ++i)
        writeFile(dir / "w" / ("f" + std::to_string(i)), compressible(100000 + 7919 * i, i));
    uint64_t expected = 0;
    for (const auto& e : fs::directory_iterator(dir / "w"))
        expected += e.file_size();

    archive::ArchiveLibrary lib(library().string());
    archive::ZipWriter writer(lib);
    writer.setThreadsCount(4);
    writer.setChunkSize(64 * 1024);
    // Both callbacks may run on several threads at once, so everything they record goes behind
    // this mutex.
    std::mutex m;
    std::vector<uint64_t> totals, progress;
    std::set<std::thread::id> threads;
    bool progressBeforeTotal = false;
    writer.setTotalCallback([&](uint64_t t) {
        std::lock_guard lock(m);
        totals.push_back(t);
    });
    writer.setProgressCallback([&](uint64_t done) {
        std::lock_guard lock(m);
        progressBeforeTotal |= totals.empty();
        progress.push_back(done);
        threads.insert(std::this_thread::get_id());
        return true;
    });
    writer.addDirectory((dir / "w").string());
    writer.compressTo((dir / "out.zip").string());

    EXPECT_EQ(totals, std::vector<uint64_t>{expected});
    EXPECT_FALSE(progressBeforeTotal);
    ASSERT_FALSE(progress.empty());
    // The progress values must never fall, and the last one must equal the total.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), expected);
    // No progress may be reported on the thread that called compressTo.
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(ArchiveLibrary, MissingOrForeignLibraryFileIsAClearError)
{
    TempDir dir;
    writeFile(dir / "7z.dll", "not a library");
    // Three failures are tried: a path that does not exist, a file that is not a library, and a
    // folder. Each error message must contain the path.
    for (const fs::path& path : {dir / "absent" / "7z.dll", dir / "7z.dll", dir.path()}) {
        try {
            archive::ArchiveLibrary lib(path.string());
            ADD_FAILURE() << "loaded " << path;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

// Each case sets up bad input; packing must throw a message naming the cause and leave no output.
struct BadInput {
    const char* name;
    std::function<void(const fs::path& dir, archive::ZipWriter&)> setUp;
    const char* message;
    // Relative to the temporary folder. Only the case about the missing output folder changes it.
    const char* output = "out.zip";
};

class ZipWriterBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(ZipWriterBadInput, ThrowsAndLeavesNoOutput)
{
    TempDir dir;
    writeFile(dir / "w" / "a.txt", compressible(300000, 1));
    writeFile(dir / "w" / "b.txt", "b");
    archive::ArchiveLibrary lib(library().string());
    archive::ZipWriter writer(lib);
    writer.setChunkSize(64 * 1024);
    GetParam().setUp(dir.path(), writer);
    const fs::path out = dir / GetParam().output;
    try {
        writer.compressTo(out.string());
        ADD_FAILURE() << "no error";
    } catch (const archive::ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out));
    // Every input file was closed again.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(fd.path(), ec);
        EXPECT_EQ(target.string().find(dir.path().string()), std::string::npos) << target;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipWriterBadInput,
    testing::Values(
        BadInput{"MissingFile", [](const fs::path& d, auto& w) { w.addFile((d / "w" / "nope.txt").string()); },
                 "No such file or directory"},
        BadInput{"FolderAddedAsFile", [](const fs::path& d, auto& w) { w.addFile((d / "w").string()); },
                 "not a regular file"},
        BadInput{"FileAddedAsFolder", [](const fs::path& d, auto& w) { w.addDirectory((d / "w" / "b.txt").string()); },
                 "not a folder"},
        BadInput{"TwoEntriesOfOneName",
                 [](const fs::path& d, auto& w) {
                     writeFile(d / "v" / "b.txt", "other");
                     w.addFile((d / "w" / "b.txt").string());
                     w.addFile((d / "v" / "b.txt").string());
                 },
                 "two entries would be named \"b.txt\""},
        BadInput{"NameNotUtf8",
                 [](const fs::path& d, auto& w) {
                     writeFile(d / "w" / "bad\xff.txt", "x");
                     w.addDirectory((d / "w").string());
                 },
                 "its name is not UTF-8"},
        BadInput{"OutputFolderMissing", [](const fs::path& d, auto& w) { w.addDirectory((d / "w").string()); },
                 "cannot create", "missing/out.zip"},
        BadInput{"Cancelled",
                 [](const fs::path& d, auto& w) {
                     w.addDirectory((d / "w").string());
                     // Cancels at the very first progress report.
                     w.setProgressCallback([](uint64_t) { return false; });
                 },
                 "cancelled"},
        // Refused only once every byte is packed: the writer may by then have all but that unit.
        BadInput{"CancelledAtTheLastUnit",
                 [](const fs::path& d, auto& w) {
                     w.addDirectory((d / "w").string());
                     // Shared and atomic, because the callback copies share the total and may run
                     // on compressing threads.
                     auto total = std::make_shared<std::atomic<uint64_t>>(0);
                     w.setTotalCallback([total](uint64_t bytes) { *total = bytes; });
                     // Returns false only once done reaches the total.
                     w.setProgressCallback([total](uint64_t done) { return done < *total; });
                 },
                 "cancelled"},
        BadInput{"FileShrinksWhilePacking",
                 [](const fs::path& d, auto& w) {
                     w.addDirectory((d / "w").string());
                     // Runs after the sizes were counted, before any reading. It shrinks a.txt
                     // from 300000 bytes to 1000.
                     w.setTotalCallback([d](uint64_t) { fs::resize_file(d / "w" / "a.txt", 1000); });
                 },
                 "changed while it was being packed"}),
    [](const auto& param) { return std::string(param.param.name); });

// One archive that needs every ZIP64 record but the offsets: an entry past 4 GiB (a sparse file,
// so it costs no disk) and more than 65535 entries.
TEST(ZipWriter, Zip64ForAnEntryPast4GiBAndMoreThan65535Entries)
{
    TempDir dir;
    const fs::path big = dir / "w" / "big.bin";
    // 4 GiB + 4096 = 4294971392 bytes, past the 32-bit size field.
    const uint64_t bigSize = (4ull << 30) + 4096;
    writeFile(big, "");
    {
        const int fd = ::open(big.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Sets the size without writing data, so the file is sparse and reads as zeros except for
        // the tail.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bigSize)), 0);
        ASSERT_EQ(::pwrite(fd, "tail", 4, static_cast<off_t>(bigSize - 4)), 4);
        ::close(fd);
    }
    const fs::path many = dir / "w" / "many";
    fs::create_directories(many);
    // More than the 65535 entries that the classic end record can count.
    const int count = 65600;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open((many / std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    {
        archive::ArchiveLibrary lib(library().string());
        archive::ZipWriter writer(lib);
        writer.addDirectory((dir / "w").string());
        writer.compressTo((dir / "out.zip").string());
    }
    const ZipReport report = readZip(dir / "out.zip", {}, false);
    ASSERT_TRUE(report.readable) << report.failure;
    // Adds the three entries beyond the small files: "w/", "w/big.bin" and "w/many/".
    EXPECT_EQ(report.names.size(), size_t(count) + 3);
    EXPECT_TRUE(report.zip64);
    EXPECT_EQ(report.big, (std::vector<std::pair<std::string, uint64_t>>{{"w/big.bin", bigSize}}));
    std::string sevenZip;
    EXPECT_TRUE(sevenZipLists(dir / "out.zip", &sevenZip)) << sevenZip.substr(0, 2000);

    uLong expectedCrc = 0;
    {
        // Combines 4096 one-MiB runs of zeros, then 4092 more zeros, then "tail". That covers
        // 4096·1048576 + 4092 + 4 = 4294971392 bytes, the whole file.
        const std::vector<unsigned char> zeros(1 << 20);
        const uLong mib = crc32(0, zeros.data(), static_cast<uInt>(zeros.size()));
        for (int i = 0; i < 4096; ++i)
            expectedCrc = crc32_combine(expectedCrc, mib, 1 << 20);
        expectedCrc = crc32_combine(expectedCrc, crc32(0, zeros.data(), 4092), 4092);
        expectedCrc = crc32(expectedCrc, reinterpret_cast<const Bytef*>("tail"), 4);
    }
    // The CRC joined from 2048 chunks; the chunks' data joining into one deflate stream is read
    // back in full by the round trips above.
    EXPECT_EQ(report.bigCrcs.at("w/big.bin"), expectedCrc);
}

} // namespace
