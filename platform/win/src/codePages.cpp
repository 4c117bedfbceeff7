// MultiByteToWideChar and WideCharToMultiByte over iconv. wchar_t is UTF-32 here.
#include "windows.h"
#include "winSim.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Set as the last error when the caller's buffer cannot hold the whole converted text.
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr wchar_t kReplacementChar = 0xFFFD;

// CP_ACP and CP_THREAD_ACP both stand for the configured ANSI code page; any other number is
// passed through as a code page of its own.
UINT resolveCodePage(UINT codePage)
{
    return (codePage == CP_ACP || codePage == CP_THREAD_ACP) ? winsim::ansiCodePage() : codePage;
}

// Code pages without a case here become "CP" and the number, e.g. 1252 gives "CP1252"; when iconv
// does not know the name, converter fails and the caller sets ERROR_INVALID_PARAMETER.
std::string iconvName(UINT codePage)
{
    switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 20127: return "ASCII";
    default: return "CP" + std::to_string(codePage);
    }
}

// One converter per direction and code page and thread: iconv descriptors are not thread-safe.
// A thread's converters are closed when it ends.
struct ConverterCache {
    std::unordered_map<UINT, iconv_t> toWide;
    std::unordered_map<UINT, iconv_t> fromWide;

    ConverterCache() = default;
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;
    ~ConverterCache()
    {
        for (const auto* cache : {&toWide, &fromWide})
            for (const auto& [codePage, cd] : *cache)
                iconv_close(cd);
    }
};

iconv_t converter(UINT codePage, bool toWide)
{
    thread_local ConverterCache converters;
    auto& cache = toWide ? converters.toWide : converters.fromWide;
    // A cached descriptor is reset to its initial shift state first, so nothing left from an
    // earlier conversion on this thread carries into this one.
    if (auto it = cache.find(codePage); it != cache.end()) {
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }
    const std::string name = iconvName(codePage);
    iconv_t cd = toWide ? iconv_open("UTF-32LE", name.c_str()) : iconv_open(name.c_str(), "UTF-32LE");
    // A failed open is not cached, so the next call for that code page tries iconv_open again; the
    // failure value (iconv_t)-1 is returned as it is.
    if (cd != reinterpret_cast<iconv_t>(-1))
        cache.emplace(codePage, cd);
    return cd;
}

// Converts the whole input, replacing what cannot be converted: one replacement per bad input
// unit, as Windows does without MB_ERR_INVALID_CHARS / WC_NO_BEST_FIT_CHARS.
std::vector<char> convertAll(iconv_t cd, const char* in, size_t inBytes, size_t inUnit, const char* replacement,
                             size_t replacementBytes)
{
    // Four output bytes per input byte covers narrow text widened to UTF-32, e.g. 10 bytes give
    // room for 56; the buffer doubles whenever iconv still reports E2BIG.
    std::vector<char> out(inBytes * 4 + 16);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inBytes;
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv advances dst even when it stops with an error, so the count of bytes written is
        // taken from dstLeft after every call.
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: skip one input unit and put the replacement in its place.
        if (out.size() - used < replacementBytes)
            out.resize(out.size() * 2 + replacementBytes);
        std::memcpy(out.data() + used, replacement, replacementBytes);
        used += replacementBytes;
        // One unit is one byte for narrow input and four for UTF-32 input; the min keeps the skip
        // from passing the end of the input.
        const size_t skip = std::min(inUnit, srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

} // namespace

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int byteCount, wchar_t* chars,
                                   int charCapacity)
{
    // A count of -1 means NUL-terminated input; zero, other negative counts and a negative
    // capacity are rejected before anything is converted.
    if (!bytes || byteCount == 0 || byteCount < -1 || charCapacity < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted too, so "abc" counts 4 bytes and yields 4 characters
    // including the closing L'\0'.
    const size_t inBytes = byteCount == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(byteCount);
    iconv_t cd = converter(resolveCodePage(codePage), true);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char32_t replacement = kReplacementChar;
    const std::vector<char> out =
        convertAll(cd, bytes, inBytes, 1, reinterpret_cast<const char*>(&replacement), sizeof replacement);
    const int count = static_cast<int>(out.size() / sizeof(char32_t));
    // A capacity of zero asks only for the number of characters needed (output bytes divided by
    // four); chars is not touched.
    if (charCapacity == 0)
        return count;
    // All or nothing: a buffer that is too small receives nothing.
    if (!chars || count > charCapacity) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(chars, out.data(), out.size());
    return count;
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* chars, int charCount, char* bytes,
                                   int byteCapacity, const char* defaultChar, BOOL* usedDefaultChar)
{
    if (!chars || charCount == 0 || charCount < -1 || byteCapacity < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT cp = resolveCodePage(codePage);
    const size_t inChars = charCount == -1 ? std::wcslen(chars) + 1 : static_cast<size_t>(charCount);
    iconv_t cd = converter(cp, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 replaces an unpaired surrogate with U+FFFD; code pages use their default character.
    const std::string replacement = cp == CP_UTF8 ? std::string("\xEF\xBF\xBD") : std::string(defaultChar ? defaultChar : "?", 1);
    const std::vector<char> out = convertAll(cd, reinterpret_cast<const char*>(chars), inChars * sizeof(wchar_t),
                                             sizeof(wchar_t), replacement.data(), replacement.size());
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    const int count = static_cast<int>(out.size());
    if (byteCapacity == 0)
        return count;
    if (!bytes || count > byteCapacity) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(bytes, out.data(), out.size());
    return count;
}

namespace winsim {

// The length is passed explicitly, so no terminator is converted or counted; the first call sizes
// the string, the second fills it, and a failed sizing gives an empty string.
std::string utf8FromWide(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideFromUtf8(const char* text)
{
    if (!text || !*text)
        return {};
    // With -1 the count includes the terminator: n of 1 means only the terminator and n of 0 a
    // failure, both giving an empty string; pop_back drops the converted terminator.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.pop_back();
    return out;
}

} // namespace winsim
