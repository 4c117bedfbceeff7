#include "q7RhinoMtlHandlerCollectTexture.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "logging/q7Logging.h"
#include "common/stdpaths.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The name after the last backslash or slash: texture paths may come from Windows documents.
fs::path fileNamePart(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return stdpaths::fromWide(slash == std::wstring::npos ? path : path.substr(slash + 1));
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
    collectTextureImage(record.path);
}

void Q7RhinoMtlHandlerCollectTexture::buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record)
{
    Q7RhinoMtlHandler::buildFileTextureRecord(texture, record);
    collectTextureImage(record.path);
}

void Q7RhinoMtlHandlerCollectTexture::collectTextureImage(const std::wstring& path)
{
    if (textureFolder.empty() || path.empty())
        return;
    const fs::path source = stdpaths::fromWide(path);
    const fs::path name = fileNamePart(path);
    if (name.empty())
        return;

    if (const auto found = collected.find(name); found != collected.end()) {
        if (found->second != source)
            Q7_LOG_WARN("Texture {} is not copied: {} of the same name is in the model already", utf8(source),
                        utf8(found->second));
        return;
    }

    std::ifstream in(source, std::ios::binary);
    std::error_code ec;
    if (!in || !fs::is_regular_file(source, ec)) {
        Q7_LOG_WARN("Texture {} cannot be read and is left out of the model", utf8(source));
        return;
    }

    const fs::path folder = stdpaths::fromWide(textureFolder);
    if (!fs::exists(folder, ec)) {
        ec.clear();
        fs::create_directories(folder, ec);
        if (ec) {
            Q7_LOG_WARN("{} {}", ec.value(), ec.message());
            return;
        }
    }

    // A file of that name already in the folder stays as it is.
    const fs::path target = folder / name;
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    ec.clear();
    fs::copy_file(source, target, fs::copy_options::skip_existing, ec);
    if (ec) {
        // Only a partial copy of ours goes; whatever stood there before stays.
        std::error_code ignored;
        if (!existed)
            fs::remove(target, ignored);
        throw std::runtime_error(
            fmt::format("Failed to copy the texture {} to {}: {}", utf8(source), utf8(target), ec.message()));
    }
    collected.emplace(name, source);
}
