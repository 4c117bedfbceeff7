#include "q7RhinoMtlHandlerCollectTexture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A texture's source, opened once: without blocking, and checked on the descriptor to be a
// regular file (a link is followed), so that a named pipe or a device never holds the export and
// the file checked is the file compared and copied, whatever takes its name meanwhile.
class SourceFile {
public:
    explicit SourceFile(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            return;
        // A regular file never blocks; the flag goes so that no file system sees it.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        size = static_cast<uintmax_t>(info.st_size);
        mode = info.st_mode & 0777;
    }
    ~SourceFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    bool regular() const { return fd >= 0; }
    // Up to `length` bytes from `offset`; fewer only at the end of the file. Sets `error` and gives
    // 0 when the file cannot be read.
    size_t read(char* to, size_t length, uintmax_t offset, std::error_code& error) const
    {
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd, to + done, length - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error.assign(errno, std::generic_category());
                return 0;
            }
            if (n == 0)
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    int fd = -1;
    uintmax_t size = 0;
    mode_t mode = 0;
};

// A regular file that can be read, named and made as an image.
bool isPackableImage(const SourceFile& source, const fs::path& name)
{
    bool signed_ = false;
    if (!hasImageExtension(name, signed_) || !source.regular())
        return false;
    if (!signed_)
        return true;
    std::array<char, 16> head{};
    std::error_code ec;
    const size_t n = source.read(head.data(), head.size(), 0, ec);
    return !ec && startsAsImage(std::string_view(head.data(), n));
}

bool sameBytes(const fs::path& stored, const SourceFile& source)
{
    std::error_code ec;
    if (fs::file_size(stored, ec) != source.size || ec)
        return false;
    std::ifstream x(stored, std::ios::binary);
    std::array<char, 64 * 1024> bx{}, by{};
    for (uintmax_t offset = 0;; offset += by.size()) {
        x.read(bx.data(), bx.size());
        const size_t n = source.read(by.data(), by.size(), offset, ec);
        if (ec || static_cast<size_t>(x.gcount()) != n || !std::equal(bx.begin(), bx.begin() + n, by.begin()))
            return false;
        if (n < by.size())
            return x.eof();
    }
}

// Copies the source into a new file `target`, never over an entry of that name.
std::error_code copyInto(const SourceFile& source, const fs::path& target)
{
    std::error_code ec;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.mode);
    if (out < 0)
        return {errno, std::generic_category()};
    std::vector<char> buffer(1 << 20);
    for (uintmax_t offset = 0;;) {
        const size_t n = source.read(buffer.data(), buffer.size(), offset, ec);
        if (ec || n == 0)
            break;
        for (size_t written = 0; written < n && !ec;) {
            const ssize_t w = ::write(out, buffer.data() + written, n - written);
            if (w < 0 && errno != EINTR)
                ec.assign(errno, std::generic_category());
            else if (w > 0)
                written += static_cast<size_t>(w);
        }
        if (ec)
            break;
        offset += n;
    }
    if (::close(out) != 0 && !ec)
        ec.assign(errno, std::generic_category());
    // Only the partial copy of ours goes.
    if (ec) {
        std::error_code ignored;
        fs::remove(target, ignored);
    }
    return ec;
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
    const SourceFile file(source);
    if (!isPackableImage(file, name)) {
        Q7_LOG_WARN("Texture {} cannot be read and is left out of the model", stdpaths::utf8(source));
        return path;
    }

    // A name in use by a file with other bytes gives the next number.
    fs::path stored = name;
    for (int n = 2;; ++n) {
        const auto inUse = namesInFolder.find(folded(stored));
        if (inUse == namesInFolder.end())
            break;
        if (sameBytes(folder / inUse->second, file)) {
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
    if (const std::error_code failed = copyInto(file, target))
        throw std::runtime_error(fmt::format("Failed to copy the texture {} to {}: {}", stdpaths::utf8(source),
                                             stdpaths::utf8(target), failed.message()));
    storedNames.emplace(source, stored);
    namesInFolder.emplace(folded(stored), stored);
    return referenceTo(stored);
}
