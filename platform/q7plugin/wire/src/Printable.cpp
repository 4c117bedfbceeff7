#include "q7wire/Printable.h"

#include <fmt/format.h>

namespace q7wire {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, with its code point; 0 when
// the first byte does not begin one.
size_t decodeUtf8(std::string_view text, char32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t min = 0;
    // Leads 0xC0 and 0xC1 would only start overlong forms, so two-byte sequences begin at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected.
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: E0 80 80 decodes to 0, below
    // 0x800, and returns 0.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            text.remove_prefix(1);
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            text.remove_prefix(1);
            continue;
        }
        char32_t codePoint = 0;
        // Only bytes of 0x80 and above can start a sequence, so DEL (0x7F) and other control bytes
        // go straight to the \x form.
        const size_t length = c >= 0x80 ? decodeUtf8(text, codePoint) : 0;
        if (length == 0) {
            out += fmt::format("\\x{:02x}", c);
            text.remove_prefix(1);
        } else {
            if (codePoint <= 0x9F || codePoint == 0x2028 || codePoint == 0x2029)
                out += fmt::format("\\u{:04x}", static_cast<uint32_t>(codePoint));
            else
                out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

} // namespace q7wire
