#include "PackageReader.h"

#include "Scene.h"
#include "StoredValue.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"
#include "q7wire/Nesting.h"
#include "q7wire/WireError.h"

#include <algorithm>
#include <fcntl.h>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>
#include <zlib.h>

namespace v7ireduz {

namespace {

// Deflate cannot make more than about 1032 bytes of one; an entry declaring more than this many
// per compressed byte does not hold what it declares.
constexpr uint64_t kMaxDeflateRatio = 1100;
// The entries held in memory (JSON, XML, meshes) may declare at most this many bytes per
// compressed byte beyond their first kRatioFreeBytes. Exported meshes reach about 20 (a flat grid
// with one normal), a polygon of hundreds of repeated triangles 150 in all (42 beyond the free
// bytes), XML and JSON less than 8; a bomb of repeated bytes reaches deflate's 1032, and would let a
// package of a few megabytes cost gigabytes.
constexpr uint64_t kMaxHeldRatio = 200;
constexpr uint64_t kRatioFreeBytes = 64 << 10;
// Compressed bytes are read, and inflated bytes handed on, this many at a time.
constexpr size_t kStep = 64 << 10;
// A size that does not fit the 32 bits of a ZIP header stands there as this; the real one is in
// the entry's ZIP64 extra field.
constexpr uint64_t kZip64Marker = 0xFFFFFFFF;

// Names and paths as text for the dump and for messages: bytes that are not UTF-8 are written
// "\xHH", so a name of any bytes can be shown and told apart.
size_t utf8SequenceAt(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = at + 2; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string shown(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = utf8SequenceAt(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

enum class Role { GroupInfo, Icon, Info, Mesh, Materials, Texture, Other };

struct Entry {
    std::string name;
    unz64_file_pos position{};
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint64_t method = 0;
    std::string folder;
    std::string rest;
    Role role = Role::Other;

    bool stored() const { return method == 0; }
    bool held() const { return role == Role::GroupInfo || role == Role::Info || role == Role::Mesh || role == Role::Materials; }
};

// minizip 1.1 leaves the sizes that stand in the ZIP64 extra field (id 1) at kZip64Marker. The
// field holds the size, then the compressed size, each only when its header field is the marker.
void takeZip64Sizes(const unsigned char* extra, size_t length, Entry& entry)
{
    const auto number = [&](size_t at, size_t bytes) {
        uint64_t value = 0;
        for (size_t i = bytes; i-- > 0;)
            value = value << 8 | extra[at + i];
        return value;
    };
    for (size_t at = 0; at + 4 <= length;) {
        const uint64_t id = number(at, 2);
        size_t field = at + 4;
        at = field + number(at + 2, 2);
        if (at > length)
            return;
        if (id != 1)
            continue;
        for (uint64_t* value : {&entry.size, &entry.compressedSize}) {
            if (*value != kZip64Marker)
                continue;
            if (field + 8 > at)
                return;
            *value = number(field, 8);
            field += 8;
        }
        return;
    }
}

struct ZipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

class Package {
public:
    Package(const std::filesystem::path& path, const PackageReader::Limits& limits) : where_(shown(path.string()))
    {
        // minizip lists the entries and this reads their bytes, both through the one open file;
        // opened without waiting, and read only when it is a regular file.
        file_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status {};
        if (file_.fd >= 0 && ::fstat(file_.fd, &status) == 0 && S_ISREG(status.st_mode))
            zip_.reset(unzOpen64(fmt::format("/proc/self/fd/{}", file_.fd).c_str()));
        if (!zip_)
            throw PackageError(fmt::format("{}: not a readable ZIP package", where_));
        fileSize_ = static_cast<uint64_t>(status.st_size);
        list(limits);
        place();
    }

    const std::string& where() const { return where_; }
    const std::vector<Entry>& entries() const { return entries_; }

    [[noreturn]] void fail(const Entry& entry, const std::string& reason) const
    {
        throw PackageError(fmt::format("{}: {}{}", where_, shown(entry.name), reason));
    }

    // The whole of a held entry; its memory grows with the bytes inflated. `check` sees the first
    // `checkedBytes` bytes (all, when the entry is shorter) as soon as they are in, so an entry that
    // cannot be what it should is refused before the rest inflates.
    std::string read(const Entry& entry, size_t checkedBytes = 0,
                     const std::function<void(std::string_view)>& check = {}) const
    {
        std::string data;
        bool checked = !check;
        stream(entry, [&](std::string_view piece) {
            data.append(piece);
            if (!checked && data.size() >= std::min<uint64_t>(checkedBytes, entry.size)) {
                checked = true;
                check(data);
            }
        });
        return data;
    }

    // Inflates the entry a piece at a time, handing each piece to `take`, and keeps nothing. An
    // entry whose bytes differ from its declared size or checksum is refused. minizip checks the
    // local header and finds where the bytes start; they are read here, by the sizes of the list,
    // which minizip does not know for an entry with ZIP64 sizes.
    void stream(const Entry& entry, const std::function<void(std::string_view)>& take) const
    {
        unzFile zip = zip_.get();
        if ((!entry.stored() && entry.method != Z_DEFLATED) || unzGoToFilePos64(zip, &entry.position) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            fail(entry, ": cannot open the entry");
        uint64_t offset = unzGetCurrentFileZStreamPos64(zip);
        unzCloseCurrentFile(zip);
        if (offset > fileSize_ || entry.compressedSize > fileSize_ - offset)
            fail(entry, " is damaged (wrong size)");

        z_stream z{};
        if (!entry.stored() && inflateInit2(&z, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        const std::unique_ptr<z_stream, int (*)(z_stream*)> inflating(entry.stored() ? nullptr : &z, inflateEnd);
        std::vector<unsigned char> in(kStep);
        std::vector<unsigned char> out(entry.stored() ? 0 : kStep);
        uint64_t left = entry.compressedSize;
        uint64_t done = 0;
        uLong crc = crc32_z(0, nullptr, 0);
        for (bool ended = false; !ended;) {
            if (z.avail_in == 0 && left > 0) {
                const ssize_t n = ::pread(file_.fd, in.data(), static_cast<size_t>(std::min<uint64_t>(kStep, left)),
                                          static_cast<off_t>(offset));
                if (n <= 0)
                    fail(entry, " is damaged (wrong size)");
                offset += static_cast<uint64_t>(n);
                left -= static_cast<uint64_t>(n);
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            std::string_view piece;
            if (entry.stored()) {
                piece = {reinterpret_cast<const char*>(z.next_in), z.avail_in};
                z.avail_in = 0;
                ended = left == 0;
            } else {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                const int status = ::inflate(&z, Z_NO_FLUSH);
                if (status == Z_MEM_ERROR)
                    throw std::bad_alloc();
                ended = status == Z_STREAM_END;
                if (status != Z_OK && !ended)
                    fail(entry, status == Z_BUF_ERROR ? " is damaged (wrong size)" : " is damaged (not deflate data)");
                piece = {reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out};
            }
            if (piece.size() > entry.size - done)
                fail(entry, " is damaged (wrong size)");
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.data()), piece.size());
            done += piece.size();
            if (!piece.empty())
                take(piece);
        }
        if (done != entry.size)
            fail(entry, " is damaged (wrong size)");
        if (crc != entry.crc)
            fail(entry, " is damaged (checksum mismatch)");
    }

private:
    // Checks every entry's declared sizes against the file and the limits before anything is
    // inflated: an entry cannot hold more than its compressed bytes can make, entries cannot share
    // bytes, and all together stay within the limit.
    void list(const PackageReader::Limits& limits)
    {
        uint64_t compressedTotal = 0;
        uint64_t inflatedTotal = 0;
        std::vector<unsigned char> extra(0xFFFF);
        int status = unzGoToFirstFile(zip_.get());
        while (status == UNZ_OK) {
            unz_file_info64 info{};
            char name[4096] = {};
            Entry entry;
            if (unzGetCurrentFileInfo64(zip_.get(), &info, name, sizeof name - 1, extra.data(), extra.size(), nullptr, 0) != UNZ_OK ||
                unzGetFilePos64(zip_.get(), &entry.position) != UNZ_OK)
                throw PackageError(fmt::format("{}: unreadable entry header", where_));
            entry.name = name;
            entry.compressedSize = info.compressed_size;
            entry.size = info.uncompressed_size;
            entry.crc = static_cast<uint32_t>(info.crc);
            entry.method = info.compression_method;
            takeZip64Sizes(extra.data(), std::min<size_t>(info.size_file_extra, extra.size()), entry);
            if (entry.compressedSize > fileSize_)
                fail(entry, fmt::format(" declares {} compressed bytes, more than the package's {} bytes", entry.compressedSize, fileSize_));
            if (entry.stored() && entry.size != entry.compressedSize)
                fail(entry, fmt::format(" declares {} bytes but stores {}", entry.size, entry.compressedSize));
            if (!entry.stored() && entry.size > entry.compressedSize * kMaxDeflateRatio + 1024)
                fail(entry, fmt::format(" declares {} bytes but holds {} compressed bytes, more than deflate can make of them",
                                        entry.size, entry.compressedSize));
            compressedTotal += entry.compressedSize;
            inflatedTotal += entry.size;
            if (compressedTotal > fileSize_)
                fail(entry, " shares its bytes with other entries");
            if (inflatedTotal > limits.totalBytes)
                fail(entry, fmt::format(" declares {} bytes: the entries inflate to more than {} bytes", entry.size, limits.totalBytes));
            // Folders hold nothing to read.
            if (entry.name.empty() || entry.name.back() != '/')
                entries_.push_back(std::move(entry));
            status = unzGoToNextFile(zip_.get());
        }
        if (status != UNZ_END_OF_LIST_OF_FILE)
            throw PackageError(fmt::format("{}: the entry list is damaged", where_));
    }

    // What each entry is, by its name; a package with "1.q7Mesh" at the top is a single model.
    void place()
    {
        const bool singleModel =
            std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.name == "1.q7Mesh"; });
        for (Entry& e : entries_) {
            const auto slash = e.name.find('/');
            e.folder = slash == std::string::npos ? "" : e.name.substr(0, slash);
            e.rest = slash == std::string::npos ? e.name : e.name.substr(slash + 1);
            if (singleModel && e.folder == "textures") {
                e.folder.clear();
                e.rest = e.name;
            }
            if (e.folder.empty() && e.rest == "groupInfo.json")
                e.role = Role::GroupInfo;
            else if (e.folder.empty() && e.rest == "icon.png")
                e.role = Role::Icon;
            else if (e.rest == "info.json")
                e.role = Role::Info;
            else if (e.rest == "1.q7Mesh")
                e.role = Role::Mesh;
            else if (e.rest == "q7material.xml")
                e.role = Role::Materials;
            else if (e.rest.rfind("textures/", 0) == 0 && e.rest.size() > 9)
                e.role = Role::Texture;
            if (e.held() && e.size > kRatioFreeBytes && e.size - kRatioFreeBytes > e.compressedSize * kMaxHeldRatio)
                fail(e, fmt::format(" would inflate {} compressed bytes to {} bytes, more than {} times as many (a ZIP bomb)",
                                    e.compressedSize, e.size, kMaxHeldRatio));
        }
    }

    std::string where_;
    OpenFile file_;
    uint64_t fileSize_ = 0;
    std::unique_ptr<void, ZipCloser> zip_;
    std::vector<Entry> entries_;
};

// A package's JSON is kept and written back in dumps, so it nests no deeper than any kept value.
nlohmann::json parseJson(const Package& package, const Entry& entry)
{
    const std::string text = package.read(entry);
    if (const auto error = q7wire::jsonNestingError(text, kMaxStoredNesting))
        package.fail(entry, " " + *error);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        package.fail(entry, " is not JSON");
    return parsed;
}

struct Model {
    const Entry* info = nullptr;
    const Entry* mesh = nullptr;
    const Entry* materials = nullptr;
    nlohmann::json textures = nlohmann::json::array();
};

// One model at a time: its entries are read, decoded and let go before the next model's.
nlohmann::json readModel(const Package& package, const std::string& folder, const Model& model)
{
    nlohmann::json out = {{"folder", shown(folder)}, {"textures", model.textures}};
    out["info"] = model.info ? parseJson(package, *model.info) : nlohmann::json(nullptr);
    nlohmann::json missing = nlohmann::json::array();
    Scene scene;
    std::vector<q7wire::MaterialState> materials;
    if (model.materials) {
        try {
            q7wire::MaterialFile file = q7wire::readMaterialFile(package.read(*model.materials));
            out["materialVersion"] = file.version;
            materials = std::move(file.materials);
        } catch (const q7wire::WireError& e) {
            package.fail(*model.materials, std::string(": ") + e.what());
        }
    } else {
        missing.push_back("q7material.xml");
    }
    std::vector<q7wire::Op> ops;
    if (model.mesh) {
        try {
            const std::string data = package.read(*model.mesh, q7wire::kMeshFileHeaderSize, [&](std::string_view head) {
                q7wire::checkMeshFileHeader(head.data(), model.mesh->size);
            });
            ops = q7wire::readMeshFile(data.data(), data.size());
        } catch (const q7wire::WireError& e) {
            package.fail(*model.mesh, std::string(": ") + e.what());
        }
    } else {
        missing.push_back("1.q7Mesh");
    }
    scene.apply(std::move(materials), std::move(ops));
    const nlohmann::json dumped = scene.dump();
    out["nodes"] = dumped["nodes"];
    out["deletions"] = dumped["deletions"];
    out["materials"] = dumped["materials"];
    out["missing"] = std::move(missing);
    return out;
}

} // namespace

nlohmann::json PackageReader::read(const std::filesystem::path& path, const Limits& limits)
{
    const Package package(path, limits);
    nlohmann::json out = {{"path", package.where()}, {"groupInfo", nullptr}, {"icon", nullptr}};
    std::map<std::string, Model> models;
    nlohmann::json others = nlohmann::json::array();
    // Textures, the icon and other entries are only counted: they pass through and are checked
    // against their checksums, never held.
    for (const Entry& e : package.entries()) {
        switch (e.role) {
        case Role::GroupInfo:
            out["groupInfo"] = parseJson(package, e);
            break;
        case Role::Icon: {
            std::string head;
            package.stream(e, [&](std::string_view piece) { head.append(piece.substr(0, 8 - std::min<size_t>(head.size(), 8))); });
            out["icon"] = {{"bytes", e.size}, {"png", head == std::string_view("\x89PNG\r\n\x1a\n", 8)}};
            break;
        }
        case Role::Info:
            models[e.folder].info = &e;
            break;
        case Role::Mesh:
            models[e.folder].mesh = &e;
            break;
        case Role::Materials:
            models[e.folder].materials = &e;
            break;
        case Role::Texture:
            package.stream(e, [](std::string_view) {});
            models[e.folder].textures.push_back({{"name", shown(e.rest.substr(9))}, {"bytes", e.size}});
            break;
        case Role::Other:
            package.stream(e, [](std::string_view) {});
            others.push_back(shown(e.name));
            break;
        }
    }
    nlohmann::json modelList = nlohmann::json::array();
    for (const auto& [folder, model] : models)
        modelList.push_back(readModel(package, folder, model));
    out["models"] = std::move(modelList);
    out["otherEntries"] = std::move(others);
    return out;
}

} // namespace v7ireduz
