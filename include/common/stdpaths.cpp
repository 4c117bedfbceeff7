#include "stdpaths.h"

#include "common/q7TextConversion.h"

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

} // namespace stdpaths
