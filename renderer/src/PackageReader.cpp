#include "PackageReader.h"

#include "Scene.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"
#include "q7wire/Nesting.h"
#include "q7wire/WireError.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <string>
#include <unzip.h>
#include <vector>

namespace v7ireduz {

namespace {

// Deflate cannot make more than about 1032 bytes of one; an entry declaring more than this many
// per compressed byte does not hold what it declares.
constexpr uint64_t kMaxDeflateRatio = 1100;
constexpr uint64_t kReadStep = uint64_t{64} << 20;

struct Entry {
    std::string name;
    std::string data;
};

struct ZipCloser {
    void operator()(unzFile file) const { unzClose(file); }
};

// Checks every entry's declared sizes against the file and the limits before anything is
// inflated: an entry cannot hold more than its compressed bytes can make, entries cannot share
// bytes, and all together stay within the limit.
void checkDeclaredSizes(const std::filesystem::path& package, unzFile zip, const PackageReader::Limits& limits)
{
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(package, ec);
    uint64_t compressedTotal = 0;
    uint64_t inflatedTotal = 0;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        char name[4096] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw PackageError(fmt::format("{}: unreadable entry header", package.string()));
        const bool stored = info.compression_method == 0;
        const bool deflated = info.compression_method == Z_DEFLATED;
        if (info.compressed_size > fileSize || (stored && info.uncompressed_size != info.compressed_size) ||
            (deflated && info.uncompressed_size > info.compressed_size * kMaxDeflateRatio + 1024))
            throw PackageError(fmt::format("{}: {} declares {} bytes but holds {} compressed bytes", package.string(), name,
                                           info.uncompressed_size, info.compressed_size));
        compressedTotal += info.compressed_size;
        inflatedTotal += info.uncompressed_size;
        if (compressedTotal > fileSize)
            throw PackageError(fmt::format("{}: {} shares its bytes with other entries", package.string(), name));
        if (inflatedTotal > limits.totalBytes)
            throw PackageError(fmt::format("{}: the entries inflate to more than {} bytes", package.string(), limits.totalBytes));
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw PackageError(fmt::format("{}: the entry list is damaged", package.string()));
}

std::vector<Entry> readEntries(const std::filesystem::path& package, const PackageReader::Limits& limits)
{
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(package.c_str()));
    if (!zip)
        throw PackageError(fmt::format("{}: not a readable ZIP package", package.string()));
    checkDeclaredSizes(package, zip.get(), limits);
    std::vector<Entry> entries;
    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        char name[4096] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw PackageError(fmt::format("{}: unreadable entry header", package.string()));
        Entry entry{name, {}};
        if (entry.name.empty() || entry.name.back() != '/') {
            if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
                throw PackageError(fmt::format("{}: cannot open {}", package.string(), entry.name));
            // Memory grows with what inflates, never past the declared size.
            uint64_t done = 0;
            while (done < info.uncompressed_size) {
                const uint64_t step = std::min<uint64_t>(info.uncompressed_size - done, kReadStep);
                entry.data.resize(static_cast<size_t>(done + step));
                const int n = unzReadCurrentFile(zip.get(), entry.data.data() + done, static_cast<unsigned>(step));
                if (n <= 0)
                    break;
                done += static_cast<uint64_t>(n);
            }
            entry.data.resize(static_cast<size_t>(done));
            char extra = 0;
            const bool overlong = unzReadCurrentFile(zip.get(), &extra, 1) > 0;
            const int closed = unzCloseCurrentFile(zip.get());
            if (done != info.uncompressed_size || overlong || closed != UNZ_OK)
                throw PackageError(fmt::format("{}: {} is damaged ({})", package.string(), entry.name,
                                               closed == UNZ_CRCERROR ? "checksum mismatch" : "wrong size"));
            entries.push_back(std::move(entry));
        }
        status = unzGoToNextFile(zip.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw PackageError(fmt::format("{}: the entry list is damaged", package.string()));
    return entries;
}

nlohmann::json parseJson(const std::filesystem::path& package, const std::string& name, const std::string& text)
{
    if (const auto error = q7wire::jsonNestingError(text))
        throw PackageError(fmt::format("{}: {} {}", package.string(), name, *error));
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        throw PackageError(fmt::format("{}: {} is not JSON", package.string(), name));
    return parsed;
}

struct Model {
    const Entry* info = nullptr;
    const Entry* mesh = nullptr;
    const Entry* materials = nullptr;
    nlohmann::json textures = nlohmann::json::array();
};

nlohmann::json readModel(const std::filesystem::path& package, const std::string& folder, const Model& model)
{
    const std::string prefix = folder.empty() ? "" : folder + "/";
    nlohmann::json out = {{"folder", folder}, {"textures", model.textures}};
    out["info"] = model.info ? parseJson(package, prefix + "info.json", model.info->data) : nlohmann::json(nullptr);
    nlohmann::json missing = nlohmann::json::array();
    Scene scene;
    std::vector<q7wire::MaterialState> materials;
    try {
        if (model.materials) {
            q7wire::MaterialFile file = q7wire::readMaterialFile(model.materials->data);
            out["materialVersion"] = file.version;
            materials = std::move(file.materials);
        } else {
            missing.push_back("q7material.xml");
        }
    } catch (const q7wire::WireError& e) {
        throw PackageError(fmt::format("{}: {}q7material.xml: {}", package.string(), prefix, e.what()));
    }
    std::vector<q7wire::Op> ops;
    try {
        if (model.mesh)
            ops = q7wire::readMeshFile(model.mesh->data.data(), model.mesh->data.size());
        else
            missing.push_back("1.q7Mesh");
    } catch (const q7wire::WireError& e) {
        throw PackageError(fmt::format("{}: {}1.q7Mesh: {}", package.string(), prefix, e.what()));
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

nlohmann::json PackageReader::read(const std::filesystem::path& package, const Limits& limits)
{
    const std::vector<Entry> entries = readEntries(package, limits);
    bool singleModel = false;
    for (const Entry& e : entries)
        singleModel |= e.name == "1.q7Mesh";

    nlohmann::json out = {{"path", package.string()}, {"groupInfo", nullptr}, {"icon", nullptr}};
    std::map<std::string, Model> models;
    nlohmann::json others = nlohmann::json::array();
    for (const Entry& e : entries) {
        const auto slash = e.name.find('/');
        std::string folder = slash == std::string::npos ? "" : e.name.substr(0, slash);
        std::string rest = slash == std::string::npos ? e.name : e.name.substr(slash + 1);
        if (singleModel && folder == "textures") {
            folder.clear();
            rest = e.name;
        }
        if (folder.empty() && rest == "groupInfo.json") {
            out["groupInfo"] = parseJson(package, e.name, e.data);
        } else if (folder.empty() && rest == "icon.png") {
            const bool png = e.data.size() >= 8 && e.data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
            out["icon"] = {{"bytes", e.data.size()}, {"png", png}};
        } else if (rest == "info.json") {
            models[folder].info = &e;
        } else if (rest == "1.q7Mesh") {
            models[folder].mesh = &e;
        } else if (rest == "q7material.xml") {
            models[folder].materials = &e;
        } else if (rest.rfind("textures/", 0) == 0 && rest.size() > 9) {
            models[folder].textures.push_back({{"name", rest.substr(9)}, {"bytes", e.data.size()}});
        } else {
            others.push_back(e.name);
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
