/*
 * Writes the images embedded in an Assimp scene as files in a folder beside the model, one file
 * per texture index. write returns an index's earlier file from m_files, and otherwise reserves a
 * unique name from safeFileName in m_names. It then takes a compressed texture's bytes as they
 * are, or encodes raw texels to PNG through a temporary folder. writeFile gets the folder from
 * folderDescriptor, which opens it once and keeps the descriptor until the destructor closes it.
 * It then writes a partial file there and renames it over the final name.
 */
#include "EmbeddedTextures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rhinoSdkDib.h"

namespace rhinoimport {

namespace {

std::string utf8(const std::filesystem::path& path)
{
    // The UTF-8 code units are copied one for one into a std::string without transcoding, and
    // fromUtf8 does the reverse.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(const std::string& text) { return std::filesystem::path(std::u8string(text.begin(), text.end())); }

// Raw texels as the bytes of a PNG file, encoded in a private folder of the process's own.
std::optional<std::string> pngBytes(const aiTexture& texture)
{
    CRhinoDib dib;
    // Alpha is dropped: the image is 24-bit, and only each texel's r, g and b are copied.
    if (!dib.CreateDib(static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight), 24, false))
        return std::nullopt;
    for (unsigned int y = 0; y < texture.mHeight; ++y)
        for (unsigned int x = 0; x < texture.mWidth; ++x) {
            const aiTexel& t = texture.pcData[y * texture.mWidth + x];
            dib.SetPixel(static_cast<int>(x), static_cast<int>(y), ON_Color(t.r, t.g, t.b));
        }
    std::string folder = (std::filesystem::temp_directory_path() / "rhinohost-png-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so folder then names the new folder. The
    // folder and its file are removed whether encoding succeeded or not, and a failed removal is
    // ignored.
    if (!::mkdtemp(folder.data()))
        return std::nullopt;
    const std::filesystem::path file = std::filesystem::path(folder) / "texture.png";
    std::optional<std::string> bytes;
    if (dib.WriteToFile(ON_wString(utf8(file).c_str()), 0)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // When the file cannot be opened for reading, bytes stays empty.
        if (in)
            bytes = text.str();
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return bytes;
}

} // namespace

// For /a/b/car.glb the folder is /a/b/car_textures. For a bare car.glb it is car_textures, and
// folderDescriptor then opens it relative to the current directory.
EmbeddedTextures::EmbeddedTextures(const std::filesystem::path& modelFile)
    : m_folder(modelFile.parent_path() / fromUtf8(utf8(modelFile.stem()) + "_textures"))
{
}

EmbeddedTextures::~EmbeddedTextures()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

int EmbeddedTextures::folderDescriptor(std::string& warning)
{
    if (m_folderFd >= 0)
        return m_folderFd;
    const std::string folderName = utf8(m_folder.filename());
    const int parent = ::open(utf8(m_folder.parent_path().empty() ? "." : m_folder.parent_path()).c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int folder = -1;
    if (parent >= 0) {
        // Made when missing; an existing one is opened only when it is a folder and not a link.
        if (::mkdirat(parent, folderName.c_str(), 0755) == 0 || errno == EEXIST)
            folder = ::openat(parent, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(parent);
    }
    // A failure is not cached, so the next call tries again. errno is saved before lstat can
    // change it, and a link in the folder's place is reported as a link rather than with the
    // openat error.
    if (folder < 0) {
        const int cause = errno;
        struct stat info {};
        const bool link = ::lstat(utf8(m_folder).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        warning = "cannot use the texture folder " + utf8(m_folder) + ": " +
                  (link ? std::string("it is a link, which textures are not written through") : std::strerror(cause));
        return -1;
    }
    m_folderFd = folder;
    return m_folderFd;
}

bool EmbeddedTextures::writeFile(const std::string& name, const std::string& bytes, std::string& warning)
{
    const int folder = folderDescriptor(warning);
    if (folder < 0)
        return false;
    std::string partial;
    int fd = -1;
    // A partial name looks like .wood.png.4321.0.partial: hidden, with the process id and an
    // attempt number. Only EEXIST moves on to the next number; any other error stops at once, and
    // after 100 taken names the loop gives up.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        partial = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".partial";
        fd = ::openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool written = fd >= 0;
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += written ? static_cast<size_t>(n) : 0;
    }
    // After this, fd is closed but still non-negative, which below marks that a partial file
    // exists and must be removed.
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    // The rename replaces whatever has the name (a link included) without following it.
    if (written && ::renameat(folder, partial.c_str(), folder, name.c_str()) == 0)
        return true;
    const int cause = errno;
    if (fd >= 0)
        ::unlinkat(folder, partial.c_str(), 0);
    warning = "cannot write the embedded texture " + utf8(m_folder / fromUtf8(name)) + ": " + std::strerror(cause);
    return false;
}

std::string EmbeddedTextures::safeFileName(const std::string& name, const std::string& formatHint, unsigned int index)
{
    // "../tex/My Wood?.JPG" keeps "My Wood?.JPG" and becomes "My_Wood_.JPG". "..." loses every dot
    // and "__" is all underscores, so both become texture_<index>.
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
    // Any dot counts as an extension, so "a.b" is kept as it is. For "wood" with the hint "JPEG!",
    // only letters and digits are taken (at most eight, lowercased), giving wood.jpeg.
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
    // A height of 0 marks a compressed image whose mWidth is its byte count.
    const bool compressed = texture.mHeight == 0;
    // Uncompressed texels are written as PNG whatever the hint says.
    std::string name = safeFileName(texture.mFilename.C_Str(), compressed ? texture.achFormatHint : "png", index);
    if (!compressed)
        name = std::filesystem::path(name).replace_extension(".png").string();
    // Each texture its own file: a name given out already gets the texture's index in front,
    // and a number after that when even that name is taken.
    const std::string base = name;
    // For index 5 and a taken wood.png, the names tried are 5_wood.png, then 5_2_wood.png,
    // 5_3_wood.png and so on.
    for (int k = 1; m_names.count(name); ++k)
        name = std::to_string(index) + "_" + (k > 1 ? std::to_string(k) + "_" : std::string()) + base;
    // The name is reserved before the bytes are known, while m_files is set only on success. A
    // later call for an index that failed therefore runs again, and since its earlier name is now
    // taken, it gets a prefixed one.
    m_names.insert(name);
    const std::filesystem::path file = m_folder / fromUtf8(name);

    std::optional<std::string> bytes;
    if (compressed) {
        if (texture.pcData && texture.mWidth > 0)
            bytes = std::string(reinterpret_cast<const char*>(texture.pcData), texture.mWidth);
    } else if (texture.pcData) {
        bytes = pngBytes(texture);
    }
    if (!bytes) {
        warning = "cannot write the embedded texture " + utf8(file) + ": its image cannot be read";
        return std::nullopt;
    }
    if (!writeFile(name, *bytes, warning))
        return std::nullopt;
    m_files[index] = file;
    return file;
}

} // namespace rhinoimport
