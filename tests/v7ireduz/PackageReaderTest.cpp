// Packaged scenes: both layouts read back; a damaged package is refused naming the entry at fault.
#include "PackageReader.h"
#include "PortLease.h"
#include "ProcessRunner.h"
#include "RendererProcess.h"
#include "SeededBytes.h"
#include "TempDir.h"
#include "ZipWriter.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <functional>
#include <malloc.h>
#include <map>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

using nlohmann::json;

namespace {

// Builds one node holding a single three-vertex triangle mesh that uses material Wood_0001, the
// key materialFile defines. It writes the node to dir/m.q7Mesh and returns the file's bytes; each
// call overwrites that file.
std::string meshFile(const TempDir& dir, const std::string& id)
{
    q7wire::NodeOp node;
    node.id = id;
    q7wire::MeshData m;
    m.kind = q7wire::MeshKind::Triangles;
    m.material = "Wood_0001";
    m.vertexCount = 3;
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.positions = q7wire::PodArray<float>(corners, 9);
    node.meshes->push_back(std::move(m));
    q7wire::writeMeshFile(dir / "m.q7Mesh", {std::move(node)});
    return q7test::readFile(dir / "m.q7Mesh");
}

// Returns material text with one state keyed Wood_0001, matching the material meshFile names.
std::string materialFile()
{
    return q7wire::materialFileText({1, {q7wire::MaterialState{"Wood_0001", 0, true, {{"name", std::string("Wood")}}}}});
}

// Returns the message of the PackageError that read throws. If read accepts the package, the
// failure is recorded and an empty string comes back, so any later find on it also fails.
std::string refusal(const std::filesystem::path& package)
{
    try {
        v7ireduz::PackageReader::read(package);
    } catch (const v7ireduz::PackageError& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted";
    return {};
}

// Reserves the full length once, then appends text the given number of times; used for deeply
// nested XML.
std::string repeated(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Rewrites a field of every entry in the central directory (at `centralAt`) and the local headers
// (at `localAt`).
void setHeaderField(const std::filesystem::path& file, size_t centralAt, size_t localAt, uint32_t value)
{
    // Every occurrence of each signature is patched, and the offsets count from that signature's
    // first byte.
    std::string bytes = q7test::readFile(file);
    for (size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        std::memcpy(bytes.data() + at + centralAt, &value, 4);
    for (size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; at += 4)
        std::memcpy(bytes.data() + at + localAt, &value, 4);
    // The whole file is rewritten in place.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Offsets 24 and 22 hold the uncompressed size in the central and local headers; for example,
// 0xF0000000 becomes 4026531840 in the refusal.
void declareSizes(const std::filesystem::path& file, uint32_t size)
{
    setHeaderField(file, 24, 22, size);
}

// Offsets 16 and 14 hold the CRC-32 in the central and local headers.
void declareChecksums(const std::filesystem::path& file, uint32_t crc)
{
    setHeaderField(file, 16, 14, crc);
}

// Appends the value's bytes in host order, which matches ZIP's little-endian fields on a
// little-endian host.
template <typename T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A ZIP whose entries keep their sizes in the ZIP64 extra field, the header fields saying
// 0xFFFFFFFF; an entry may declare another size than it holds.
void writeZip64(const std::filesystem::path& file, const std::vector<std::tuple<std::string, std::string, uint64_t>>& entries)
{
    std::string body;
    std::string central;
    for (const auto& [name, data, declared] : entries) {
        z_stream z{};
        // Negative window bits produce raw deflate with no zlib wrapper, which is the form ZIP
        // entries store.
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is the largest output deflate can make, so one Z_FINISH call finishes the
        // entry.
        std::string packed(deflateBound(&z, data.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        // The CRC covers the real data, so checksum checks pass even when the declared size is
        // false.
        const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        std::string extra;
        // A ZIP64 extra block: tag 1, 16 bytes long, holding the declared uncompressed size and
        // then the real compressed size, both read because the header's size fields are
        // 0xFFFFFFFF.
        put<uint16_t>(extra, 1);
        put<uint16_t>(extra, 16);
        put<uint64_t>(extra, declared);
        put<uint64_t>(extra, packed.size());
        // Writes the layout both header kinds share; only the central header has the extra
        // version-made-by field first.
        const auto header = [&](std::string& out, uint32_t signature, bool inCentral) {
            put<uint32_t>(out, signature);
            if (inCentral)
                put<uint16_t>(out, 45);
            // Version needed, flags, method, time and date, in that order.
            for (uint16_t v : {45, 0, Z_DEFLATED, 0, 0})
                put<uint16_t>(out, v);
            for (uint32_t v : {crc, 0xFFFFFFFFu, 0xFFFFFFFFu})
                put<uint32_t>(out, v);
            put<uint16_t>(out, static_cast<uint16_t>(name.size()));
            put<uint16_t>(out, static_cast<uint16_t>(extra.size()));
        };
        // The central entry is written before this entry's local header, so body.size() is still
        // the offset where that header begins.
        header(central, 0x02014b50, true);
        for (uint16_t v : {0, 0, 0})
            put<uint16_t>(central, v);
        put<uint32_t>(central, 0);
        put<uint32_t>(central, static_cast<uint32_t>(body.size()));
        central += name + extra;
        header(body, 0x04034b50, false);
        body += name + extra + packed;
    }
    std::string end;
    // The end record holds disk numbers 0, the entry count twice, and the directory's size and
    // offset; the directory starts right after the last entry's data.
    put<uint32_t>(end, 0x06054b50);
    const auto count = static_cast<uint16_t>(entries.size());
    for (uint16_t v : {uint16_t{0}, uint16_t{0}, count, count})
        put<uint16_t>(end, v);
    put<uint32_t>(end, static_cast<uint32_t>(central.size()));
    put<uint32_t>(end, static_cast<uint32_t>(body.size()));
    put<uint16_t>(end, 0);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << body << central << end;
}

// The peak of this process's resident memory, in bytes (VmHWM).
long residentPeak()
{
    std::ifstream status("/proc/self/status");
    // VmHWM is given in kB, so the value is scaled to bytes; -1 means no such line was found.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) * 1024;
    return -1;
}

// How far `work` raises the peak of resident memory. Measured in a child process, whose peak
// starts afresh from what is resident once the free memory it inherited is given back (reused, it
// would hide new allocations).
long peakGrowth(const std::function<void()>& work)
{
    // Returns -1 whenever no measurement comes back.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        // Writing 5 resets the peak to the current resident size, so the later reading reflects
        // only work.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = residentPeak();
        long growth = -1;
        // If work throws, growth stays -1.
        try {
            work();
            growth = residentPeak() - before;
        } catch (...) {
        }
        // _exit skips the atexit handlers and test-framework teardown the child inherited; the
        // exit status tells whether the whole value was written.
        ssize_t written = ::write(pipeFds[1], &growth, sizeof growth);
        ::_exit(written == sizeof growth ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, read returns early if the child exits without writing; a
    // failed fork gives -1 without reading.
    long growth = -1;
    if (child < 0 || ::read(pipeFds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipeFds[0]);
    // Reaps the child so it does not linger.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return growth;
}

} // namespace

TEST(PackageReader, DeclaredSizesAndZipBombsAreRefusedBeforeInflating)
{
    TempDir dir;
    // Each entry holds 1 MiB of zeros.
    const std::string zeros(1u << 20, '\0');
    // Each entry is honest, but together they inflate past the limit.
    q7test::writeZip(dir / "bomb.q7a", {{"A/textures/1.png", zeros}, {"A/textures/2.png", zeros}, {"A/textures/3.png", zeros}});
    try {
        // The limit 5 << 19 is 2621440 bytes; three entries of 1048576 bytes each total 3145728,
        // which is over it.
        v7ireduz::PackageReader::read(dir / "bomb.q7a", {uint64_t{5} << 19});
        ADD_FAILURE() << "accepted";
    } catch (const v7ireduz::PackageError& e) {
        EXPECT_NE(std::string(e.what()).find("the entries inflate to more than 2621440 bytes"), std::string::npos) << e.what();
    }
    // 3 << 20 equals that total exactly, and the package reads, so the limit is broken only when
    // it is exceeded.
    EXPECT_EQ(v7ireduz::PackageReader::read(dir / "bomb.q7a", {uint64_t{3} << 20})["models"][0]["textures"].size(), 3u)
        << "within the limit it reads";

    // An entry that declares far more than its compressed bytes can make.
    q7test::writeZip(dir / "liar.q7a", {{"A/info.json", R"({"productId":"A"})"}});
    // 4026531840 bytes is far more than the few compressed bytes of this entry can inflate to.
    declareSizes(dir / "liar.q7a", 0xF0000000u);
    EXPECT_NE(refusal(dir / "liar.q7a").find("A/info.json declares 4026531840 bytes but holds"), std::string::npos);
}

TEST(PackageReader, EntriesReadWholeThatInflateLikeABombAreRefusedBeforeInflating)
{
    TempDir dir;
    // Zeros deflate about 1030 to one, within what deflate can make; with one byte set every
    // 4,000, about 550 to one. Real meshes, XML and JSON stay far below either.
    const std::string zeros(8u << 20, '\0');
    // Setting one byte every 4000 makes the data differ while keeping it highly compressible.
    std::string sparse = zeros;
    // Byte values cycle from 1 to 255, so a set byte is never zero.
    for (size_t i = 0; i < sparse.size(); i += 4000)
        sparse[i] = static_cast<char>(i / 4000 % 255 + 1);
    for (const std::string& bytes : {zeros, sparse}) {
        // Each of these names is read whole, so each is refused on its inflation ratio before
        // anything is inflated; 8388608 is the size the message quotes.
        for (const char* name : {"A/1.q7Mesh", "A/q7material.xml", "A/info.json", "groupInfo.json"}) {
            const auto package = dir / "bomb.q7a";
            q7test::writeZip(package, {{name, bytes}});
            const std::string reason = refusal(package);
            EXPECT_NE(reason.find(std::string(name) + " would inflate "), std::string::npos) << reason;
            EXPECT_NE(reason.find("to 8388608 bytes, more than 200 times as many (a ZIP bomb)"), std::string::npos) << reason;
        }
    }
    // Small entries may compress as well as they like.
    q7test::writeZip(dir / "small.q7a", {{"A/info.json", "{\"a\": \"" + std::string(60000, ' ') + "\"}"}});
    // 60000 spaces compress far better than 200 to one, but an entry this small is still read.
    EXPECT_EQ(v7ireduz::PackageReader::read(dir / "small.q7a")["models"][0]["info"]["a"].get<std::string>().size(), 60000u);
}

TEST(PackageReader, HeldEntriesAreCheckedAsTheyInflate)
{
    TempDir dir;
    // 16 MiB that deflate about 50 to one, within the bound.
    std::string bytes(16u << 20, '\0');
    // Every 128th byte is nonzero.
    for (size_t i = 0; i < bytes.size(); i += 128)
        bytes[i] = static_cast<char>(i / 128 * 37 % 255 + 1);
    // Eight bytes of magic followed by 12 zero bytes; byte 12 set to 100 gives the payload length
    // that the refusal quotes.
    std::string header = std::string("Q7MESH1\n", 8) + std::string(12, '\0');
    header[12] = 100;
    std::string text = "\"";
    // Each noise byte is mapped into a 64-character set, so the 262144-character quoted string
    // stays valid JSON and compresses poorly.
    for (const char c : noise(256u << 10, 7))
        text += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_"[static_cast<unsigned char>(c) % 64];
    text += '"';
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t declared; // 0: as it holds
        const char* reason;
    };
    // The first two cases are refused on the mesh header; the third on the bytes that actually
    // inflate.
    const Case cases[] = {
        // A mesh is refused on its header: the end of its bytes, damaged here, is never inflated.
        {"A/1.q7Mesh", bytes, 0, "A/1.q7Mesh: not a mesh file (wrong magic)"},
        {"A/1.q7Mesh", header + bytes, 0, "A/1.q7Mesh: wrong length: the header declares 100 payload bytes"},
        // Memory follows the bytes that inflate, not what the entry declares.
        {"A/info.json", text, 32u << 20, "A/info.json is damaged (wrong size)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto package = dir / "held.q7a";
        q7test::writeZip(package, {{c.name, c.bytes}});
        // This case declares 32 MiB while holding only the 256 KiB text.
        if (c.declared) {
            declareSizes(package, c.declared);
        } else {
            std::string zip = q7test::readFile(package);
            // The 1000 bytes just before the central directory, the end of the entry's compressed
            // data, become 0xff; the refusal must still name the header fault, showing that part
            // is never inflated.
            zip.replace(zip.rfind("PK\x01\x02") - 1000, 1000, 1000, '\xff');
            std::ofstream(package, std::ios::binary | std::ios::trunc) << zip;
        }
        // The refusal is read a second time only to print it when the check fails.
        EXPECT_NE(refusal(package).find(c.reason), std::string::npos) << refusal(package);
        const long growth = peakGrowth([&] {
            try {
                (void)v7ireduz::PackageReader::read(package);
            } catch (const v7ireduz::PackageError&) {
            }
        });
        EXPECT_GE(growth, 0);
        // Under 8 MiB, half of the 16 MiB entry, so no entry was held whole and the 32 MiB
        // declaration was not allocated.
        EXPECT_LT(growth, 8 << 20) << "bytes of peak memory taken";
    }
}

// Tests reading ZIP64 entries whose sizes come only from the extra field.
TEST(PackageReader, Zip64SizesAreReadFromTheExtraField)
{
    TempDir dir;
    const std::string mesh = meshFile(dir, "node-a");
    // 17 is the exact length of {"productId":"A"}.
    writeZip64(dir / "z64.q7a", {{"A/info.json", R"({"productId":"A"})", 17}, {"A/1.q7Mesh", mesh, mesh.size()}});
    const json dump = v7ireduz::PackageReader::read(dir / "z64.q7a");
    EXPECT_EQ(dump["models"][0]["info"]["productId"], "A");
    EXPECT_EQ(dump["models"][0]["nodes"][0]["id"], "node-a");

    // Refusals name the sizes the extra field gives and the limit they break.
    const std::string zeros(8u << 20, '\0');
    // An honest 8 MiB declaration for zeros still breaks the 200-to-one ratio.
    writeZip64(dir / "bomb.q7a", {{"A/1.q7Mesh", zeros, zeros.size()}});
    EXPECT_NE(refusal(dir / "bomb.q7a").find(" compressed bytes to 8388608 bytes, more than 200 times as many (a ZIP bomb)"),
              std::string::npos)
        << refusal(dir / "bomb.q7a");
    // 5 << 30 is 5368709120 bytes declared for {}, which deflates to the 4 compressed bytes the
    // message names.
    writeZip64(dir / "liar.q7a", {{"A/info.json", "{}", uint64_t{5} << 30}});
    EXPECT_NE(refusal(dir / "liar.q7a").find("A/info.json declares 5368709120 bytes but holds 4 compressed bytes, more than deflate can make"),
              std::string::npos)
        << refusal(dir / "liar.q7a");
    writeZip64(dir / "large.q7a", {{"A/textures/t.png", zeros, zeros.size()}});
    try {
        // With a limit of 1 << 20, which is 1048576, the 8388608 declared by the texture exceeds
        // it before any inflating.
        v7ireduz::PackageReader::read(dir / "large.q7a", {uint64_t{1} << 20});
        ADD_FAILURE() << "accepted";
    } catch (const v7ireduz::PackageError& e) {
        EXPECT_NE(std::string(e.what()).find("A/textures/t.png declares 8388608 bytes: the entries inflate to more than 1048576 bytes"),
                  std::string::npos)
            << e.what();
    }
}

// Tests that texture, unknown and icon entries are counted and checked but never kept in memory.
TEST(PackageReader, TexturesPassThroughWithoutBeingHeld)
{
    TempDir dir;
    // A texture of one colour deflates as well as a bomb; it is counted and checked, never held.
    constexpr size_t kSize = 16u << 20;
    {
        // The 16 MiB string is freed when the block ends, before any reading.
        const std::string plain(kSize, '\x7f');
        q7test::writeZip(dir / "plain.q7a", {{"A/textures/white.bmp", plain}, {"A/other.bin", plain}, {"icon.png", plain}});
    }
    // This read throws if the package is refused, so the measurement below is of an accepted read.
    const json dump = v7ireduz::PackageReader::read(dir / "plain.q7a");
    const long growth = peakGrowth([&] { (void)v7ireduz::PackageReader::read(dir / "plain.q7a"); });
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 8 << 20) << "bytes of peak memory taken";
}

TEST(PackageReader, NamesThatAreNotUtf8AreShownEscaped)
{
    // Tests how names that are not valid UTF-8 are shown.
    TempDir dir;
    // A lone continuation byte, an overlong slash, a surrogate, and a name cut inside a character.
    const auto package = dir / "odd\xff.q7a";
    q7test::writeZip(package, {{"A\xc0\xaf/textures/\x80.png", "x"},
                               {"A\xc0\xaf/notes\xed\xa0\x80.txt", "y"},
                               {"\xe6\x9c", "z"},
                               {"B/textures/木纹.jpg", "w"}});
    const json dump = v7ireduz::PackageReader::read(package);
    // Each invalid byte is shown as a backslash, x and two upper-case hex digits; valid characters
    // are kept.
    EXPECT_EQ(dump["path"], (dir / "odd\\xFF.q7a").string());
    // Only the folders A\xc0\xaf and B become models; the notes file and the cut name go under
    // otherEntries.
    ASSERT_EQ(dump["models"].size(), 2u);
    EXPECT_EQ(dump["models"][0]["folder"], "A\\xC0\\xAF");
    EXPECT_EQ(dump["models"][0]["textures"][0]["name"], "\\x80.png");
    EXPECT_EQ(dump["models"][1]["textures"][0]["name"], "木纹.jpg");
    EXPECT_EQ(dump["otherEntries"], json({"A\\xC0\\xAF/notes\\xED\\xA0\\x80.txt", "\\xE6\\x9C"}));
    // nlohmann's dump throws on invalid UTF-8, so this passing shows every stored string is valid.
    EXPECT_NO_THROW((void)dump.dump(2));

    q7test::writeZip(package, {{"\xff/1.q7Mesh", "not a mesh"}});
    // The message starts with the escaped package name and then the escaped entry name.
    EXPECT_NE(refusal(package).find("odd\\xFF.q7a: \\xFF/1.q7Mesh: "), std::string::npos);
}

// Tests a package holding several model folders, a group index and an icon.
TEST(PackageReader, ModelFoldersWithGroupIndexAndIcon)
{
    TempDir dir;
    const auto package = dir / "сцена.q7a";
    q7test::writeZip(package, {{"groupInfo.json", R"({"children":["A","B"]})"},
                               {"icon.png", std::string("\x89PNG\r\n\x1a\n", 8)},
                               {"A/info.json", R"({"productId":"A"})"},
                               {"A/1.q7Mesh", meshFile(dir, "node-a")},
                               {"A/q7material.xml", materialFile()},
                               {"A/textures/木纹.jpg", "12345"},
                               {"B/info.json", R"({"productId":"B"})"}});
    const json dump = v7ireduz::PackageReader::read(package);
    EXPECT_EQ(dump["groupInfo"]["children"], json({"A", "B"}));
    // The icon's size is 8 and png is true because its bytes start with the PNG signature.
    EXPECT_EQ(dump["icon"], json({{"bytes", 8}, {"png", true}}));
    ASSERT_EQ(dump["models"].size(), 2u);
    EXPECT_EQ(dump["models"][0]["folder"], "A");
    EXPECT_EQ(dump["models"][0]["nodes"][0]["id"], "node-a");
    EXPECT_EQ(dump["models"][0]["materials"][0]["key"], "Wood_0001");
    EXPECT_EQ(dump["models"][0]["textures"], json::array({{{"name", "木纹.jpg"}, {"bytes", 5}}}));
    // B holds only info.json, so its material and mesh files are listed as missing.
    EXPECT_EQ(dump["models"][1]["missing"], json({"q7material.xml", "1.q7Mesh"})) << "a model whose task failed";
}

TEST(PackageReader, SingleModelAtTheTop)
{
    TempDir dir;
    const auto package = dir / "one.q7a";
    // Entries at the top level form one model whose folder is the empty string.
    q7test::writeZip(package, {{"info.json", R"({"productId":"X"})"},
                               {"1.q7Mesh", meshFile(dir, "node-x")},
                               {"q7material.xml", materialFile()},
                               {"textures/wood.jpg", "jpg"},
                               {"icon.png", "not a png"}});
    const json dump = v7ireduz::PackageReader::read(package);
    ASSERT_EQ(dump["models"].size(), 1u);
    // The model's folder is reported as the empty string.
    EXPECT_EQ(dump["models"][0]["folder"], "");
    EXPECT_EQ(dump["models"][0]["textures"][0]["name"], "wood.jpg");
    // An icon without the PNG signature is still reported, with png false; the missing group index
    // below reads as null.
    EXPECT_EQ(dump["icon"]["png"], false);
    EXPECT_EQ(dump["groupInfo"], nullptr);
}

TEST(PackageReader, DamagedPackagesAreRefusedNamingTheEntry)
{
    TempDir dir;
    const std::string mesh = meshFile(dir, "n");
    std::string altered = mesh;
    // One bit at byte 40 of the mesh file is flipped, which the reader reports as altered rather
    // than truncated.
    altered[40] ^= 0x20;
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    };
    // JSON is refused past 248 levels of nesting and XML past 256.
    const Case cases[] = {
        {{{"A/1.q7Mesh", mesh.substr(0, mesh.size() - 3)}}, "A/1.q7Mesh: truncated"},
        {{{"A/1.q7Mesh", altered}}, "A/1.q7Mesh: altered"},
        {{{"A/q7material.xml", "<Materials"}}, "A/q7material.xml: malformed XML"},
        {{{"groupInfo.json", "{not json"}}, "groupInfo.json is not JSON"},
        {{{"A/info.json", "[1,"}}, "A/info.json is not JSON"},
        // Nesting that would exhaust the stack, in fewer bytes than an entry may compress freely.
        {{{"groupInfo.json", std::string(30000, '[') + std::string(30000, ']')}}, "groupInfo.json nests deeper than 248"},
        {{{"A/q7material.xml", "<Materials version=\"1\">" + repeated("<M>", 20000) + "</Materials>"}},
         "A/q7material.xml: malformed XML: the document nests deeper than 256"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto package = dir / ("bad-" + std::to_string(n++) + ".q7a");
        q7test::writeZip(package, c.entries);
        EXPECT_NE(refusal(package).find(c.reason), std::string::npos) << c.reason;
    }
    // An entry whose bytes do not match its header is refused even when it only passes through.
    q7test::writeZip(dir / "crc.q7a", {{"A/textures/t.png", "texture bytes"}});
    // A texture that only passes through is still refused when its CRC does not match.
    declareChecksums(dir / "crc.q7a", 12345);
    EXPECT_NE(refusal(dir / "crc.q7a").find("A/textures/t.png is damaged (checksum mismatch)"), std::string::npos);
    q7test::writeZip(dir / "size.q7a", {{"A/textures/t.png", "texture bytes"}});
    // 5 is declared against the 13 bytes of "texture bytes".
    declareSizes(dir / "size.q7a", 5);
    EXPECT_NE(refusal(dir / "size.q7a").find("A/textures/t.png is damaged (wrong size)"), std::string::npos);
    std::ofstream(dir / "plain.q7a") << "not a zip at all";
    EXPECT_NE(refusal(dir / "plain.q7a").find("not a readable ZIP"), std::string::npos);
    // A missing file gets the same message as a file that is not a ZIP.
    EXPECT_NE(refusal(dir / "absent.q7a").find("not a readable ZIP"), std::string::npos);
}

// Tests the renderer executable's --dump command on an accepted and a refused package.
TEST(PackageReader, DumpCommandPrintsOddNamesAndTellsWhyAPackageIsRefused)
{
    TempDir dir;
    const auto exe = q7test::rendererExecutable();
    q7test::writeZip(dir / "odd.q7a", {{"A/textures/\xff.png", "x"}});
    // --dump prints the package's JSON on stdout and exits 0, escaping names as the in-process
    // read does.
    const ProcessResult odd = runProcess(exe, {"--dump", (dir / "odd.q7a").string()});
    ASSERT_EQ(odd.exitCode, 0) << odd.err;
    EXPECT_EQ(json::parse(odd.out)["models"][0]["textures"][0]["name"], "\\xFF.png");

    q7test::writeZip(dir / "bomb.q7a", {{"A/1.q7Mesh", std::string(8u << 20, '\0')}});
    const ProcessResult bomb = runProcess(exe, {"--dump", (dir / "bomb.q7a").string()});
    // A refusal makes the command exit 1 with its reason on stderr.
    EXPECT_EQ(bomb.exitCode, 1);
    EXPECT_NE(bomb.err.find("A/1.q7Mesh would inflate "), std::string::npos) << bomb.err;
    EXPECT_NE(bomb.err.find("(a ZIP bomb)"), std::string::npos) << bomb.err;
}

TEST(PackageReader, ARunningRendererAnswersEveryDumpAfterOpeningPackages)
{
    TempDir dir;
    q7test::PortLease lease;
    // The renderer runs on a leased port with its own data folder and log; env gives every command
    // that port.
    q7test::RendererProcess renderer({lease.port(), dir / "data", dir / "renderer.log", {}});
    const std::map<std::string, std::string> env = {{"Q7_RENDER_PORT", std::to_string(lease.port())}};
    const auto exe = q7test::rendererExecutable();
    // nested(n) gives n opening brackets followed by n closing ones, JSON nested n levels deep.
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    for (const std::string entry : {"groupInfo.json", "A/info.json"}) {
        SCOPED_TRACE(entry);
        // A package's JSON may nest as deep as any value the renderer keeps.
        q7test::writeZip(dir / "kept.q7a", {{entry, nested(248)}});
        // 248 levels is the deepest the renderer keeps, and the package opens.
        const ProcessResult kept = runProcess(exe, {"--open", (dir / "kept.q7a").string()}, env);
        EXPECT_EQ(kept.exitCode, 0) << kept.err;
        // Deeper, it is refused with its reason, by the renderer and by the file's dump alike.
        q7test::writeZip(dir / "deep.q7a", {{entry, nested(253)}});
        // 253 levels is refused with the same message by --open, through the renderer, and by
        // --dump, reading the file.
        for (const char* command : {"--open", "--dump"}) {
            const ProcessResult deep = runProcess(exe, {command, (dir / "deep.q7a").string()}, env);
            EXPECT_EQ(deep.exitCode, 1) << command;
            EXPECT_NE(deep.err.find(entry + " nests deeper than 248 levels"), std::string::npos) << command << ": " << deep.err;
        }
    }
    // With no path, --dump lists the packages the running renderer holds.
    const ProcessResult dump = runProcess(exe, {"--dump"}, env);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const json packages = json::parse(dump.out)["packages"];
    // Only the two kept packages are listed, in the order they were opened; the refused ones leave
    // no trace.
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0]["groupInfo"], json::parse(nested(248)));
    EXPECT_EQ(packages[1]["models"][0]["info"], json::parse(nested(248)));
}
