#include "stdpaths.h"

#include <spdlog/spdlog.h>
#include <system_error>

#include "fmtExternTemplates.h"
#include "windows.h"

// A shared helper below the plug-in: it converts with the system's own UTF-8 conversion and logs
// straight to the default logger, so it needs nothing of the plug-in's sources.
namespace stdpaths {

namespace {

std::string utf8FromWide(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideFromUtf8(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
    return out;
}

} // namespace

std::filesystem::path fromWide(const std::wstring& text)
{
    const std::string utf8 = utf8FromWide(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring toWide(const std::filesystem::path& path)
{
    return wideFromUtf8(utf8(path));
}

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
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
    // Placed as the plug-in's own log lines are: file, line and function.
    if (auto* logger = spdlog::default_logger_raw())
        logger->log(spdlog::source_loc{__FILE__, __LINE__, "stdpaths::makeDirExists"}, spdlog::level::warn,
                    "Failed to create directory: {}. {}", path.string(), ec.message());
    return false;
}

} // namespace stdpaths
