/*
 * Builds a test ZIP with minizip, writing one deflated entry per name and data pair in the given
 * order. It also reads any file back whole as bytes. A failed create or entry write throws and
 * names the archive.
 */
#include "ZipWriter.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <zip.h>

namespace q7test {

void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, data] : entries) {
        // A zeroed info leaves the entry's date and attributes at zero.
        zip_fileinfo info{};
        // Each entry is deflated at level 6. The final 1 asks minizip for ZIP64 fields.
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1) != ZIP_OK ||
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write " + name + " into " + file.string());
    }
    // The central directory is written here, so the file is a complete archive only after
    // zipClose.
    zipClose(zip, nullptr);
}

std::string readFile(const std::filesystem::path& file)
{
    // The stream is never checked, so a file that cannot be opened yields an empty string rather
    // than an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace q7test
