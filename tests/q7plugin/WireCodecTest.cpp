// The wire encoding: what is written reads back equal, and every kind of damage is refused with a
// message instead of being read as something else.
#include "q7wire/BoundedReader.h"
#include "q7wire/MemorySource.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/OpEncoder.h"
#include "q7wire/Printable.h"
#include "q7wire/WideText.h"
#include "q7wire/WireError.h"
#include "q7wire/WireFormat.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace q7wire;

namespace {

// Concatenates the segments in order; some of them point into the caller's arrays, so those arrays
// must still be alive here.
std::string flatten(const ScatterBuffer& buffer)
{
    std::string out;
    for (const iovec& s : buffer.segments())
        out.append(static_cast<const char*>(s.iov_base), s.iov_len);
    return out;
}

// Builds deterministic test data: positions i*0.5, normals 1/(i+1), uvs -i, so any misplaced or
// shifted value breaks equality.
MeshData mesh(MeshKind kind, uint32_t vertices, bool withNormals)
{
    MeshData m;
    m.kind = kind;
    m.material = "Brick_4f2a";
    // Indexed meshes get flags 0 and the others 2, so the flags field also round-trips a nonzero
    // value.
    m.flags = kind == MeshKind::Indexed ? 0 : 2;
    m.vertexCount = vertices;
    m.positions = PodArray<float>(3 * vertices);
    for (size_t i = 0; i < m.positions.size(); ++i)
        m.positions[i] = static_cast<float>(i) * 0.5f;
    if (withNormals) {
        m.normals = PodArray<float>(3 * vertices);
        for (size_t i = 0; i < m.normals.size(); ++i)
            m.normals[i] = 1.0f / static_cast<float>(i + 1);
    }
    m.uvs = PodArray<float>(2 * vertices);
    for (size_t i = 0; i < m.uvs.size(); ++i)
        m.uvs[i] = -static_cast<float>(i);
    if (kind == MeshKind::Indexed) {
        // Fan-like indices i/3 + i%3 give 0,1,2, 1,2,3, and so on; the last triangle t =
        // vertices-3 reaches vertices-1, so every index is in range for 3 or more vertices.
        m.indices = PodArray<int32_t>(3 * (vertices - 2));
        for (size_t i = 0; i < m.indices.size(); ++i)
            m.indices[i] = static_cast<int32_t>(i / 3 + i % 3);
    }
    return m;
}

// One node with a large indexed mesh and a small mesh, then a duplicate and a delete of the same
// id, covering three kinds of operation.
std::vector<Op> sampleOps()
{
    NodeOp node;
    node.id = "7D0C1C8E-0000-4000-8000-00000000000A";
    node.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    node.meshes->push_back(mesh(MeshKind::Indexed, 2000, true)); // large arrays: referenced, not copied
    node.meshes->push_back(mesh(MeshKind::Triangles, 3, false));
    return {std::move(node), DuplicateOp{"7D0C1C8E-0000-4000-8000-00000000000A", "REF", {}, true},
            DeleteOp{"7D0C1C8E-0000-4000-8000-00000000000A"}};
}

// Decodes everything from an in-memory reader bounded to the input size; leftover bytes throw, so
// an extra byte counts as damage.
std::vector<Op> decodeAll(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    BoundedReader in(source, bytes.size());
    auto ops = decodeOps(in);
    if (in.remaining() != 0)
        throw WireError("left over");
    return ops;
}

} // namespace

TEST(WireCodec, OperationsAndMaterialsReadBackEqual)
{
    const std::vector<Op> ops = sampleOps();
    ScatterBuffer out;
    encodeOps(out, ops);
    // Op equality compares the full contents, meshes included, so any lost or reordered field
    // fails here.
    EXPECT_EQ(decodeAll(flatten(out)), ops);

    MaterialState material{"Glass@Front_1a2b", 1, true, {}};
    material.set("name", std::string("Glass/Front"));
    material.set("Opacity ", 0.5f);
    material.set("MaintainUV", int32_t{1});
    // Setting an existing key replaces its value in place, which is why properties[1] is still
    // "Opacity " and holds 0.25.
    material.set("Opacity ", 0.25f); // a rewrite keeps the first position
    // The document path holds Cyrillic letters, so this checks that non-ASCII text survives the
    // round trip.
    Commit commit{3, 17, "/models/вилла.3dm", {material}};
    ScatterBuffer c;
    encodeCommit(c, commit);
    const std::string bytes = flatten(c);
    MemorySource source(bytes.data(), bytes.size());
    BoundedReader in(source, bytes.size());
    const Commit back = decodeCommit(in);
    EXPECT_EQ(back.session, 3u);
    EXPECT_EQ(back.seq, 17u);
    EXPECT_EQ(back.document, "/models/вилла.3dm");
    ASSERT_EQ(back.materials.size(), 1u);
    EXPECT_EQ(back.materials[0], material);
    EXPECT_EQ(std::get<float>(back.materials[0].properties[1].value), 0.25f);
}

TEST(WireCodec, StreamedPiecesReadBackInOrder)
{
    const MeshData m = mesh(MeshKind::Indexed, 4, true);
    ScatterBuffer out;
    encodeNodeBegin(out, {"N", {}, false});
    encodeMesh(out, viewOf(m));
    encodeNodeEnd(out);
    const std::string bytes = flatten(out);
    MemorySource source(bytes.data(), bytes.size());
    BoundedReader in(source, bytes.size());
    EXPECT_EQ(std::get<NodeBeginOp>(decodeStreamOp(in)).id, "N");
    EXPECT_EQ(std::get<MeshData>(decodeStreamOp(in)), m);
    EXPECT_TRUE(std::holds_alternative<NodeEndOp>(decodeStreamOp(in)));
    EXPECT_EQ(in.remaining(), 0u);
    MemorySource again(bytes.data(), bytes.size());
    BoundedReader whole(again, bytes.size());
    // Streamed node pieces are a different encoding from a whole NodeOp, so reading them as one
    // must throw rather than return something else.
    EXPECT_THROW(decodeOp(whole), WireError) << "a streamed piece is not a whole operation";
}

TEST(WireCodec, SmallMeshesOfOneFrameShareBlocksAndReadBackExactly)
{
    // Small meshes of several sizes around a large one and an empty one, as one frame carries them.
    std::vector<MeshData> meshes;
    for (uint32_t i = 0; i < 300; ++i)
        meshes.push_back(mesh(i % 2 ? MeshKind::Indexed : MeshKind::Triangles, 3 * (1 + i % 20), i % 3 != 0));
    // The 2000-vertex mesh goes in at 150 and an empty mesh at 7, which moves everything after it,
    // the large one included, along by one.
    meshes.insert(meshes.begin() + 150, mesh(MeshKind::Indexed, 2000, true));
    meshes.insert(meshes.begin() + 7, MeshData{});
    ScatterBuffer out;
    encodeNodeBegin(out, {"N", {}, true});
    for (const MeshData& m : meshes)
        encodeMesh(out, viewOf(m));
    encodeNodeEnd(out);
    const std::string bytes = flatten(out);

    MemorySource source(bytes.data(), bytes.size());
    BoundedReader in(source, bytes.size());
    // The shared blocks are sized to the whole frame, so every small mesh of the frame can be
    // placed in them.
    SmallMeshBlocks shared(bytes.size());
    std::vector<StreamOp> back;
    // meshes.size() + 2 reads: the begin piece, each mesh, then the end piece.
    for (size_t i = 0; i < meshes.size() + 2; ++i)
        back.push_back(decodeStreamOp(in, &shared));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.size(), meshes.size() + 2);
    EXPECT_EQ(std::get<NodeBeginOp>(back.front()).id, "N");
    EXPECT_TRUE(std::holds_alternative<NodeEndOp>(back.back()));
    size_t adjacent = 0;
    const std::byte* previousEnd = nullptr;
    for (size_t i = 0; i < meshes.size(); ++i) {
        const MeshData& m = std::get<MeshData>(back[i + 1]);
        EXPECT_EQ(m, meshes[i]) << "mesh " << i;
        // An empty mesh has no arrays to place, so it is skipped and previousEnd stays at the mesh
        // before it.
        if (m.positions.empty())
            continue;
        // A mesh counts as adjacent when its positions start exactly where the last array of the
        // previous non-empty mesh ended, its indices if it has any and otherwise its uvs.
        adjacent += reinterpret_cast<const std::byte*>(m.positions.data()) == previousEnd;
        previousEnd = m.indices.empty() ? reinterpret_cast<const std::byte*>(m.uvs.end())
                                        : reinterpret_cast<const std::byte*>(m.indices.end());
    }
    // Most small meshes follow the one before in its block.
    EXPECT_GT(adjacent, meshes.size() * 4 / 5);
}

TEST(WireCodec, EveryTruncationIsRefused)
{
    // The buffer refers to the operations' large arrays: they must outlive it.
    const std::vector<Op> ops = sampleOps();
    ScatterBuffer out;
    encodeOps(out, ops);
    const std::string bytes = flatten(out);
    // Prefixes cut at 0, 97, 194 and so on, including the empty input, must each be refused, never
    // decoded as a shorter valid stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 97)
        EXPECT_THROW(decodeAll(bytes.substr(0, cut)), WireError) << "cut at " << cut;
    // The trailing byte is caught by decodeAll's left-over check after a complete decode.
    EXPECT_THROW(decodeAll(bytes + "x"), WireError) << "a byte too many";
}

TEST(WireCodec, DamagedValuesAreRefusedWithTheirReason)
{
    NodeOp node;
    node.id = "N";
    node.meshes->push_back(mesh(MeshKind::Indexed, 3, false));
    ScatterBuffer out;
    encodeOps(out, {node});
    const std::string good = flatten(out);
    // Offsets: count 4, code 1, id 4+1, matrix 64, flag 1, mesh count 4, kind 1, key 4+10, flags 4,
    // vertices 4, indices 4, normals 1, uvs 1, then the arrays.
    const size_t flag = 4 + 1 + 5 + 64;
    const size_t kind = flag + 1 + 4;
    const size_t vertices = kind + 1 + 14 + 4;
    const size_t firstIndex = vertices + 4 + 4 + 1 + 1 + 9 * 4 + 6 * 4;
    struct Case {
        const char* name;
        size_t offset;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown operation", 4, std::string(1, '\x09'), "unknown operation"},
        {"flag not 0 or 1", flag, std::string(1, '\x02'), "node flag"},
        {"unknown mesh kind", kind, std::string(1, '\x07'), "mesh kind"},
        {"vertex count beyond the data", vertices, std::string("\xff\xff\xff\x0f", 4), "wrong length"},
        {"index outside the vertices", firstIndex, std::string("\x03\x00\x00\x00", 4), "index 3"},
        {"negative index", firstIndex, std::string("\xff\xff\xff\xff", 4), "index -1"},
        {"huge text length", 5, std::string("\xff\xff\xff\xff", 4), "exceeds the limit"},
    };
    // Each case damages a fresh copy of the good bytes at one place only, so the reason found
    // belongs to that change alone.
    for (const Case& c : cases) {
        std::string damaged = good;
        damaged.replace(c.offset, c.bytes.size(), c.bytes);
        try {
            decodeAll(damaged);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const WireError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

namespace {

// Reads VmRSS from the Linux process status, which is given in KiB, and returns bytes, or 0 if the
// field is not found.
uint64_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kib = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> kib)
            return kib * 1024;
    return 0;
}

// The bytes that came before the sender stopped; at the read they cannot fill, the process's
// resident memory is taken and the connection ends.
class StalledSource final : public ByteSource {
public:
    explicit StalledSource(std::string bytes) : bytes_(std::move(bytes)) {}
    // at_ never passes bytes_.size(), so the subtraction cannot wrap; a read longer than what is
    // left takes the memory snapshot and throws, just as a dropped connection would.
    void read(void* out, size_t size) override
    {
        if (size > bytes_.size() - at_) {
            residentAtStall = residentBytes();
            throw WireError("the sender stalled");
        }
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
    }
    uint64_t residentAtStall = 0;

private:
    std::string bytes_;
    size_t at_ = 0;
};

} // namespace

TEST(WireCodec, AMeshTakesMemoryAsItsBytesArriveNotAsItsHeaderPromises)
{
    // A mesh header promising 1 GiB of positions, followed by 100 KiB of them.
    ScatterBuffer out;
    out.appendValue(uint8_t{5});
    out.appendValue(uint8_t{1});
    out.appendText("K");
    out.appendValue(int32_t{0});
    // (1 << 30) / 12 = 89,478,485 vertices, at 12 bytes of positions each, is just under 1 GiB
    // promised.
    out.appendValue(uint32_t{(1u << 30) / 12});
    out.appendValue(uint32_t{0});
    out.appendValue(uint8_t{0});
    out.appendValue(uint8_t{0});
    // Only 100 << 10 = 102,400 bytes of position data follow the header, so the decoder stalls
    // early in the array.
    StalledSource source(flatten(out) + std::string(100 << 10, '\0'));
    // The 2 GiB bound lets the 1 GiB promise pass the reader's limit, so the only thing that can
    // stop the decode is the stall.
    BoundedReader in(source, uint64_t{2} << 30);
    const uint64_t before = residentBytes();
    EXPECT_THROW(decodeStreamOp(in), WireError);
    ASSERT_GT(source.residentAtStall, 0u);
    // If the decoder reserved what the header promised, resident memory would have grown by about
    // 1 GiB; growth of less than 8 MiB shows it took memory only as bytes arrived.
    EXPECT_LT(source.residentAtStall, before + (8u << 20)) << "memory taken ahead of the bytes";
}

TEST(WireCodec, FrameHeadersRejectWhatIsNotAFrame)
{
    std::byte header[kFrameHeaderSize];
    encodeFrameHeader({FrameType::Commit, 42}, header);
    EXPECT_EQ(decodeFrameHeader(header).length, 42u);
    std::byte junk[kFrameHeaderSize] = {};
    // The start of an HTTP request line in place of a frame header must be refused, not read as a
    // length.
    std::memcpy(junk, "GET / HTTP/1.1\r\n", kFrameHeaderSize);
    EXPECT_THROW(decodeFrameHeader(junk), WireError);
    // Changing this one byte of a valid header to 0x7f is enough for it to be refused.
    header[4] = std::byte{0x7f};
    EXPECT_THROW(decodeFrameHeader(header), WireError);
}

TEST(WideText, ConvertsBothWaysAndReplacesWhatIsMalformed)
{
    EXPECT_EQ(utf8FromWide(L"Rhino-1.1.3.0016-usa"), "Rhino-1.1.3.0016-usa");
    EXPECT_EQ(utf8FromWide(L"砖墙 Ziegel 🧱"), "砖墙 Ziegel 🧱");
    EXPECT_EQ(wideFromUtf8("砖墙 Ziegel 🧱"), L"砖墙 Ziegel 🧱");
    // A null pointer converts to an empty string rather than being dereferenced.
    EXPECT_EQ(utf8FromWide(static_cast<const wchar_t*>(nullptr)), "");
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    // A lone high surrogate becomes U+FFFD, encoded as EF BF BD, and the characters around it are
    // kept.
    EXPECT_EQ(utf8FromWide(surrogate), "a\xEF\xBF\xBD" "b");
    // A truncated two-byte sequence, an overlong encoding and an encoded surrogate each become a
    // single U+FFFD.
    EXPECT_EQ(wideFromUtf8("a\xC3"), L"a\xFFFD");
    EXPECT_EQ(wideFromUtf8("\xC0\xAF"), L"\xFFFD") << "overlong";
    EXPECT_EQ(wideFromUtf8("\xED\xA0\x80"), L"\xFFFD") << "encoded surrogate";
}

TEST(Printable, EscapesWhatCouldEndOrForgeALogLine)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Brick 4f2a /home/u/model.3dm C:\\x", "Brick 4f2a /home/u/model.3dm C:\\x"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0esc\x1b[2Jdel\x7f", 15), "nul\\x00esc\\x1b[2Jdel\\x7f"},
        {"ümlaut 模型 \xf0\x9f\x99\x82", "ümlaut 模型 \xf0\x9f\x99\x82"},
        {"next line \xc2\x85, separators \xe2\x80\xa8\xe2\x80\xa9", "next line \\u0085, separators \\u2028\\u2029"},
        {"bad \xff\xc3 \xed\xa0\x80 \xc0\xaf", "bad \\xff\\xc3 \\xed\\xa0\\x80 \\xc0\\xaf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(q7wire::printable(c.in), c.out) << c.in;
}
