/*
 * Converts between ON_UUID values and their 36-character hyphenated text, which may be wrapped in
 * braces, and creates random UUIDs. The narrow and wide parsers share one template, and every
 * parse failure returns ON_nil_uuid.
 */
#include "opennurbs_uuid.h"

#include <cwchar>
#include <random>
#include <string>

const ON_UUID ON_nil_uuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

int hexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <typename Char>
ON_UUID parse(const Char* text)
{
    if (!text)
        return ON_nil_uuid;
    std::basic_string<Char> s(text);
    // Braces are stripped only as a matched pair around exactly 36 characters. Anything else must
    // already be 36 characters long, with hyphens at offsets 8, 13, 18 and 23.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return ON_nil_uuid;
    unsigned char bytes[16];
    int b = 0;
    // Every group has an even length, so reading a pair and then advancing i twice never puts s[i
    // + 1] on a hyphen. The 32 hex digits fill all 16 bytes, and any non-hex character ends the
    // parse.
    for (size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int hi = hexValue(static_cast<int>(s[i]));
        const int lo = hexValue(static_cast<int>(s[i + 1]));
        if (hi < 0 || lo < 0)
            return ON_nil_uuid;
        bytes[b++] = static_cast<unsigned char>(hi * 16 + lo);
        ++i;
    }
    ON_UUID id;
    // Bytes are placed in text order, most significant first: "01020304-0506-0708-..." gives Data1
    // 0x01020304, Data2 0x0506 and Data3 0x0708.
    id.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
               bytes[3];
    id.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    id.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = bytes[8 + i];
    return id;
}

} // namespace

ON_UUID ON_UuidFromString(const char* text) { return parse(text); }

ON_UUID ON_UuidFromString(const wchar_t* text) { return parse(text); }

ON_UUID ON_CreateUuid()
{
    // Each thread seeds its own engine once, so calls on different threads share no generator
    // state.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t a = engine(), b = engine();
    ON_UUID id;
    std::memcpy(&id, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&id) + 8, &b, 8);
    // Sets the version nibble to 4 and the top two bits of Data4[0] to 10, the standard marks of a
    // randomly generated UUID.
    id.Data3 = static_cast<std::uint16_t>((id.Data3 & 0x0FFF) | 0x4000);
    id.Data4[0] = static_cast<std::uint8_t>((id.Data4[0] & 0x3F) | 0x80);
    return id;
}

bool ON_CreateUuid(ON_UUID& uuid)
{
    uuid = ON_CreateUuid();
    return true;
}

bool ON_UuidIsNil(const ON_UUID& uuid) { return uuid == ON_nil_uuid; }

bool ON_UuidIsNotNil(const ON_UUID& uuid) { return !(uuid == ON_nil_uuid); }
