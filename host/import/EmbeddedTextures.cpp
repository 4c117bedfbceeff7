#include "EmbeddedTextures.h"

#include <cctype>
#include <fstream>

#include "rhinoSdkDib.h"

namespace rhinoimport {

namespace {

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

} // namespace

EmbeddedTextures::EmbeddedTextures(const std::filesystem::path& modelFile)
    : m_folder(modelFile.parent_path() / fromUtf8(utf8(modelFile.stem()) + "_textures"))
{
}

std::string EmbeddedTextures::safeFileName(const std::string& name, const std::string& formatHint, unsigned int index)
{
    std::string last = name;
    if (const size_t slash = last.find_last_of("/\\"); slash != std::string::npos)
        last = last.substr(slash + 1);
    std::string safe;
    for (const char c : last) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.' ||
                          u == '_' || u == '-' || u >= 0x80;
        safe += keep ? c : '_';
    }
    safe.erase(0, safe.find_first_not_of('.'));
    if (safe.empty() || safe.find_first_not_of('_') == std::string::npos)
        safe = "texture_" + std::to_string(index);
    if (safe.find('.') == std::string::npos) {
        std::string extension;
        for (const char c : formatHint)
            if (std::isalnum(static_cast<unsigned char>(c)) && extension.size() < 8)
                extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        safe += "." + (extension.empty() ? std::string("png") : extension);
    }
    return safe;
}

std::optional<std::filesystem::path> EmbeddedTextures::write(const aiTexture& texture, unsigned int index,
                                                              std::string& warning)
{
    if (const auto it = m_files.find(index); it != m_files.end())
        return it->second;
    const bool compressed = texture.mHeight == 0;
    // Uncompressed texels are written as PNG whatever the hint says.
    std::string name = safeFileName(texture.mFilename.C_Str(), compressed ? texture.achFormatHint : "png", index);
    if (!compressed)
        name = std::filesystem::path(name).replace_extension(".png").string();
    if (!m_names.insert(name).second)
        name = std::to_string(index) + "_" + name;
    const std::filesystem::path file = m_folder / fromUtf8(name);

    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) {
        warning = "cannot create the texture folder " + utf8(m_folder) + ": " + error.message();
        return std::nullopt;
    }
    bool written = false;
    if (compressed) {
        if (texture.pcData && texture.mWidth > 0) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(texture.pcData), static_cast<std::streamsize>(texture.mWidth));
            written = static_cast<bool>(out);
        }
    } else if (texture.pcData) {
        CRhinoDib dib;
        if (dib.CreateDib(static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight), 24, false)) {
            for (unsigned int y = 0; y < texture.mHeight; ++y)
                for (unsigned int x = 0; x < texture.mWidth; ++x) {
                    const aiTexel& t = texture.pcData[y * texture.mWidth + x];
                    dib.SetPixel(static_cast<int>(x), static_cast<int>(y), ON_Color(t.r, t.g, t.b));
                }
            written = dib.WriteToFile(ON_wString(utf8(file).c_str()), 0);
        }
    }
    if (!written) {
        std::filesystem::remove(file, error);
        warning = "cannot write the embedded texture " + utf8(file);
        return std::nullopt;
    }
    m_files[index] = file;
    return file;
}

} // namespace rhinoimport
