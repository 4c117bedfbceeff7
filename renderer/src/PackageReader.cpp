#include "PackageReader.h"

#include "Scene.h"
#include "StoredValue.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"
#include "q7wire/Nesting.h"
#include "q7wire/WireError.h"

#include <algorithm>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unzip.h>
#include <vector>

namespace v7ireduz {

namespace {

// Deflate cannot make more than about 1032 bytes of one; an entry declaring more than this many
// per compressed byte does not hold what it declares.
constexpr uint64_t kMaxDeflateRatio = 1100;
// The entries read whole into memory (JSON, XML, meshes) may declare at most this many bytes per
// compressed byte beyond their first kRatioFreeBytes: exported meshes and XML reach a few dozen,
// while a bomb of repeated bytes reaches the thousand and more of deflate.
constexpr uint64_t kMaxHeldRatio = 1000;
constexpr uint64_t kRatioFreeBytes = 64 << 10;
// Memory for a held entry grows in steps of this as it inflates; the others pass through a
// buffer of kStreamStep.
constexpr uint64_t kReadStep = uint64_t{64} << 20;
constexpr size_t kStreamStep = 64 << 10;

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
    std::string folder;
    std::string rest;
    Role role = Role::Other;

    bool held() const { return role == Role::GroupInfo || role == Role::Info || role == Role::Mesh || role == Role::Materials; }
};

struct ZipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

class Package {
public:
    Package(const std::filesystem::path& path, const PackageReader::Limits& limits)
        : where_(shown(path.string())), zip_(unzOpen64(path.c_str()))
    {
        if (!zip_)
            throw PackageError(fmt::format("{}: not a readable ZIP package", where_));
        std::error_code ec;
        list(std::filesystem::file_size(path, ec), limits);
        place();
    }

    const std::string& where() const { return where_; }
    const std::vector<Entry>& entries() const { return entries_; }

    [[noreturn]] void fail(const Entry& entry, const std::string& reason) const
    {
        throw PackageError(fmt::format("{}: {}{}", where_, shown(entry.name), reason));
    }

    // The whole of a held entry; memory grows with what inflates, never past the declared size.
    std::string read(const Entry& entry) const
    {
        std::string data;
        inflate(
            entry, kReadStep,
            [&](uint64_t done, uint64_t step) {
                data.resize(static_cast<size_t>(done + step));
                return data.data() + done;
            },
            [](std::string_view) {});
        return data;
    }

    // Inflates the entry through a small buffer, handing each piece to `take`, and keeps nothing.
    void stream(const Entry& entry, const std::function<void(std::string_view)>& take) const
    {
        std::string buffer(kStreamStep, '\0');
        inflate(entry, kStreamStep, [&](uint64_t, uint64_t) { return buffer.data(); }, take);
    }

private:
    // Checks every entry's declared sizes against the file and the limits before anything is
    // inflated: an entry cannot hold more than its compressed bytes can make, entries cannot share
    // bytes, and all together stay within the limit.
    void list(uint64_t fileSize, const PackageReader::Limits& limits)
    {
        uint64_t compressedTotal = 0;
        uint64_t inflatedTotal = 0;
        int status = unzGoToFirstFile(zip_.get());
        while (status == UNZ_OK) {
            unz_file_info64 info{};
            char name[4096] = {};
            Entry entry;
            if (unzGetCurrentFileInfo64(zip_.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
                unzGetFilePos64(zip_.get(), &entry.position) != UNZ_OK)
                throw PackageError(fmt::format("{}: unreadable entry header", where_));
            entry.name = name;
            entry.compressedSize = info.compressed_size;
            entry.size = info.uncompressed_size;
            const bool stored = info.compression_method == 0;
            if (info.compressed_size > fileSize || (stored && info.uncompressed_size != info.compressed_size) ||
                (!stored && info.uncompressed_size > info.compressed_size * kMaxDeflateRatio + 1024))
                fail(entry, fmt::format(" declares {} bytes but holds {} compressed bytes", info.uncompressed_size,
                                        info.compressed_size));
            compressedTotal += info.compressed_size;
            inflatedTotal += info.uncompressed_size;
            if (compressedTotal > fileSize)
                fail(entry, " shares its bytes with other entries");
            if (inflatedTotal > limits.totalBytes)
                throw PackageError(fmt::format("{}: the entries inflate to more than {} bytes", where_, limits.totalBytes));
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

    // Inflates `entry` in steps of at most `stepLimit`: `into(done, step)` gives where the next
    // bytes go, `take` sees each piece once it arrived. An entry whose bytes differ from its
    // declared size or checksum is refused.
    template <typename Into, typename Take>
    void inflate(const Entry& entry, uint64_t stepLimit, Into&& into, Take&& take) const
    {
        unzFile zip = zip_.get();
        if (unzGoToFilePos64(zip, &entry.position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
            fail(entry, ": cannot open the entry");
        uint64_t done = 0;
        while (done < entry.size) {
            const uint64_t step = std::min(entry.size - done, stepLimit);
            char* target = into(done, step);
            const int n = unzReadCurrentFile(zip, target, static_cast<unsigned>(step));
            if (n <= 0)
                break;
            take(std::string_view(target, static_cast<size_t>(n)));
            done += static_cast<uint64_t>(n);
        }
        char extra = 0;
        const bool overlong = unzReadCurrentFile(zip, &extra, 1) > 0;
        const int closed = unzCloseCurrentFile(zip);
        if (done != entry.size || overlong || closed != UNZ_OK)
            fail(entry, fmt::format(" is damaged ({})", closed == UNZ_CRCERROR ? "checksum mismatch" : "wrong size"));
    }

    std::string where_;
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
            const std::string data = package.read(*model.mesh);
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
