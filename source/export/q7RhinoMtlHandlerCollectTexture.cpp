#include "q7RhinoMtlHandlerCollectTexture.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "logging/q7Logging.h"
#include "common/stdpaths.h"

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

// The name after the last backslash or slash: texture paths may come from Windows documents.
fs::path fileNamePart(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return stdpaths::fromWide(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::wstring folded(const fs::path& name)
{
    std::wstring text = stdpaths::toWide(name);
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Extensions of the image formats a renderer reads; all but Targa's content starts with a
// signature.
bool hasImageExtension(const fs::path& name, bool& signed_)
{
    static constexpr std::array kSigned = {L".png"sv, L".jpg"sv, L".jpeg"sv, L".jpe"sv, L".jfif"sv, L".bmp"sv,
                                           L".dib"sv, L".gif"sv, L".tif"sv,  L".tiff"sv, L".exr"sv, L".hdr"sv,
                                           L".pic"sv, L".dds"sv, L".webp"sv};
    const std::wstring extension = folded(name.extension());
    signed_ = std::find(kSigned.begin(), kSigned.end(), extension) != kSigned.end();
    return signed_ || extension == L".tga";
}

// PNG, JPEG, BMP, GIF, TIFF (and BigTIFF), OpenEXR, Radiance HDR, DDS and WebP. A file whose
// extension names one format and whose content is another is still an image.
bool startsAsImage(std::string_view head)
{
    static constexpr std::array kSignatures = {"\x89PNG\r\n\x1a\n"sv, "\xFF\xD8\xFF"sv, "BM"sv,    "GIF87a"sv,
                                               "GIF89a"sv,            "II*\0"sv,         "MM\0*"sv, "II+\0"sv,
                                               "MM\0+"sv,             "v/1\x01"sv,       "#?"sv,    "DDS "sv};
    for (std::string_view signature : kSignatures)
        if (head.starts_with(signature))
            return true;
    return head.size() >= 12 && head.starts_with("RIFF"sv) && head.substr(8, 4) == "WEBP"sv;
}

// A regular file (a link is followed) that can be read, named and made as an image. Tested
// before the file is opened, so that a device or a pipe is never read.
bool isPackableImage(const fs::path& source, const fs::path& name)
{
    bool signed_ = false;
    std::error_code ec;
    if (!hasImageExtension(name, signed_) || !fs::is_regular_file(source, ec))
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    if (!signed_)
        return true;
    std::array<char, 16> head{};
    in.read(head.data(), head.size());
    return startsAsImage(std::string_view(head.data(), static_cast<size_t>(in.gcount())));
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code ec1, ec2;
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2)
        return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::array<char, 64 * 1024> bx{}, by{};
    while (x && y) {
        x.read(bx.data(), bx.size());
        y.read(by.data(), by.size());
        if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    return x.eof() && y.eof();
}

fs::path numbered(const fs::path& name, int n)
{
    fs::path result = name.stem();
    result += "_" + std::to_string(n);
    result += name.extension();
    return result;
}

} // namespace

Q7RhinoMtlHandlerCollectTexture::Q7RhinoMtlHandlerCollectTexture(Q7RhinoExporterTf::Q7RhinoExporterSub* owner,
                                                                 std::wstring folder)
    : Q7RhinoMtlHandler(owner), textureFolder(std::move(folder))
{
}

void Q7RhinoMtlHandlerCollectTexture::buildTextureRecord(const CRhRdkTexture& texture, TextureRecord& record)
{
    Q7RhinoMtlHandler::buildTextureRecord(texture, record);
    record.path = collectTextureImage(record.path);
}

void Q7RhinoMtlHandlerCollectTexture::buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record)
{
    Q7RhinoMtlHandler::buildFileTextureRecord(texture, record);
    record.path = collectTextureImage(record.path);
}

std::wstring Q7RhinoMtlHandlerCollectTexture::collectTextureImage(const std::wstring& path)
{
    if (textureFolder.empty() || path.empty())
        return path;
    const fs::path source = stdpaths::fromWide(path);
    const fs::path name = fileNamePart(path);
    if (name.empty())
        return path;
    const fs::path folder = stdpaths::fromWide(textureFolder);
    const auto referenceTo = [&](const fs::path& stored) {
        return stored == name ? path : L"textures/" + stdpaths::toWide(stored);
    };

    if (const auto found = storedNames.find(source); found != storedNames.end())
        return referenceTo(found->second);
    if (!isPackableImage(source, name)) {
        Q7_LOG_WARN("Texture {} cannot be read and is left out of the model", stdpaths::utf8(source));
        return path;
    }

    // A name in use by a file with other bytes gives the next number.
    fs::path stored = name;
    for (int n = 2;; ++n) {
        const auto inUse = namesInFolder.find(folded(stored));
        if (inUse == namesInFolder.end())
            break;
        if (sameBytes(folder / inUse->second, source)) {
            storedNames.emplace(source, inUse->second);
            return referenceTo(inUse->second);
        }
        stored = numbered(name, n);
    }
    if (stored != name)
        Q7_LOG_INFO("Texture {} is stored as {}: another file of its name is in the model already",
                    stdpaths::utf8(source), stdpaths::utf8(stored));

    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        ec.clear();
        fs::create_directories(folder, ec);
        if (ec) {
            Q7_LOG_WARN("{} {}", ec.value(), ec.message());
            return path;
        }
    }

    // The folder is the model's own: an entry of that name that this handler did not copy is
    // never overwritten, and the copy fails.
    const fs::path target = folder / stored;
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    ec.clear();
    fs::copy_file(source, target, fs::copy_options::none, ec);
    if (ec) {
        // Only a partial copy of ours goes; whatever stood there before stays.
        std::error_code ignored;
        if (!existed)
            fs::remove(target, ignored);
        throw std::runtime_error(fmt::format("Failed to copy the texture {} to {}: {}", stdpaths::utf8(source),
                                             stdpaths::utf8(target), ec.message()));
    }
    storedNames.emplace(source, stored);
    namesInFolder.emplace(folded(stored), stored);
    return referenceTo(stored);
}
