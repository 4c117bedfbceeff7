/*
 * Turns Q7Plugin's fixed-buffer text calls into std::string results: each query fills a zeroed
 * buffer, forces its last element to a terminator so the text ends inside the buffer, and converts
 * wide text to UTF-8.
 */
#include "rendererQueries.h"

#include <vector>

#include "common/q7TextConversion.h"

namespace {

constexpr int kVersionCapacity = 32;
constexpr int kCidCapacity = 33;
constexpr int kMetaDataCapacity = 1025;

} // namespace

std::string getRendererVersion()
{
    wchar_t buffer[kVersionCapacity] = {};
    Q7GetRenderVersion(buffer, kVersionCapacity);
    // The text is cut at 31 characters even when Q7Plugin fills every element.
    buffer[kVersionCapacity - 1] = L'\0';
    return utf8FromWide(buffer);
}

std::string getCid()
{
    char buffer[kCidCapacity] = {};
    Q7GetCid(buffer, kCidCapacity);
    buffer[kCidCapacity - 1] = '\0';
    return std::string(buffer);
}

bool isRendererVersionAtLeast(const Version4& floor)
{
    const std::string text = getRendererVersion();
    // Text that does not parse leaves the version at kUnparsedVersion, and that value is compared
    // with floor.
    Version4 version = kUnparsedVersion;
    parseVersion4(version, text.data(), text.data() + text.size());
    // Written with operator< alone: an equal version counts as at least floor.
    return !(version < floor);
}

std::string projectMetaDataText(SessionHandle session)
{
    std::vector<wchar_t> buffer(kMetaDataCapacity, L'\0');
    const int needed = Q7GetMetaData(session, buffer.data(), kMetaDataCapacity);
    // A reported need above the first buffer's size makes a larger buffer and a second call.
    if (needed > kMetaDataCapacity) {
        buffer.assign(static_cast<size_t>(needed) + 2, L'\0');
        Q7GetMetaData(session, buffer.data(), needed + 1);
    }
    buffer.back() = L'\0';
    return utf8FromWide(buffer.data());
}
