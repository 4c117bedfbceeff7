#include "stdpaths.h"

#include <system_error>

#include "common/q7TextConversion.h"
#include "logging/q7Logging.h"

namespace stdpaths {

std::filesystem::path fromWide(const std::wstring& text)
{
    const std::string utf8 = utf8FromWide(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring toWide(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return wideFromUtf8(std::string(utf8.begin(), utf8.end()));
}

bool makeDirExists(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status))
        return true;
    ec.clear();
    std::filesystem::create_directories(path, ec);
    if (!ec)
        return true;
    Q7_LOG_WARN("Failed to create directory: {}. {}", path.string(), ec.message());
    return false;
}

} // namespace stdpaths
