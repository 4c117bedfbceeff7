// Wide printf with MSVC's conventions: in a wide format "%s" and "%c" take wide arguments and
// "%S", "%C", "%hs", "%hc" narrow ones (narrow text is read in the ANSI code page).
#include "windows.h"
#include "winSim.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// A length of -1 converts through the terminating NUL and then drops the converted terminator; an
// explicit length converts exactly that many bytes with no terminator. A failed conversion gives
// an empty string.
std::wstring widenAnsi(const char* text, int length)
{
    if (!text || length == 0)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), n);
    if (length == -1)
        out.pop_back();
    return out;
}

// Precision cuts the text first, then width pads it with spaces on the chosen side: "hello" with
// precision 3 and width 5, right-aligned, gives "  hel".
void appendPadded(std::wstring& out, std::wstring text, bool leftAlign, int width, int precision)
{
    if (precision >= 0 && static_cast<size_t>(precision) < text.size())
        text.resize(static_cast<size_t>(precision));
    const size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
    if (!leftAlign)
        out.append(pad, L' ');
    out += text;
    if (leftAlign)
        out.append(pad, L' ');
}

// Numbers are formatted by the C library from a narrow spec with width and precision resolved.
template <typename T>
void appendNumber(std::wstring& out, const std::string& spec, T value)
{
    char buffer[512];
    // Output longer than 511 characters is cut to what fits; each byte is widened to the wide
    // character with the same value from 0 to 255.
    const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n > 0)
        for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
            out += static_cast<wchar_t>(static_cast<unsigned char>(buffer[i]));
}

} // namespace

namespace winsim {

std::wstring formatWide(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    va_list ap;
    // Arguments are read from the copy, so the caller's list itself is not advanced by this
    // function.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        // "%%" gives one literal percent sign and reads no argument.
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        std::string flags;
        while (*p && std::wcschr(L"-+ #0", *p))
            flags += static_cast<char>(*p++);
        int width = -1;
        // A width read from the arguments that is negative means left alignment with its
        // magnitude, as in printf: -5 adds the '-' flag and width 5.
        if (*p == L'*') {
            width = va_arg(ap, int);
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++p;
        } else {
            for (; *p >= L'0' && *p <= L'9'; ++p)
                width = (width < 0 ? 0 : width * 10) + (*p - L'0');
        }
        int precision = -1;
        if (*p == L'.') {
            ++p;
            // A bare '.' means precision 0; a negative value read for '*' later counts as no
            // precision, since only precision >= 0 is used.
            precision = 0;
            if (*p == L'*') {
                precision = va_arg(ap, int);
                ++p;
            } else {
                for (; *p >= L'0' && *p <= L'9'; ++p)
                    precision = precision * 10 + (*p - L'0');
            }
        }
        // Length modifiers; MSVC's I64/I32/I and w are accepted beside the standard ones.
        enum class Len { none, hh, h, l, ll, L, z, j, t } len = Len::none;
        bool narrowText = false, wideText = false;
        for (bool more = true; more && *p;) {
            switch (*p) {
            // h marks text arguments as narrow and, doubled, numbers as char-sized; l marks text
            // as wide and, doubled, numbers as long long.
            case L'h': len = (len == Len::h) ? Len::hh : Len::h; narrowText = true; ++p; break;
            case L'l': len = (len == Len::l) ? Len::ll : Len::l; wideText = true; ++p; break;
            case L'w': wideText = true; ++p; break;
            case L'L': len = Len::L; ++p; break;
            case L'z': len = Len::z; ++p; break;
            case L'j': len = Len::j; ++p; break;
            case L't': len = Len::t; ++p; break;
            case L'I':
                if (p[1] == L'6' && p[2] == L'4') { len = Len::ll; p += 3; }
                else if (p[1] == L'3' && p[2] == L'2') { len = Len::none; p += 3; }
                else { len = Len::z; ++p; }
                break;
            default: more = false;
            }
        }
        const wchar_t conv = *p;
        // A format ending right after the percent sign or its modifiers, as in "abc%", stops here
        // and the output so far is returned.
        if (!conv)
            break;
        const bool left = flags.find('-') != std::string::npos;
        // The narrow spec carries the flags with width and precision already resolved, so '*'
        // arguments become digits and snprintf needs no extra arguments.
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        switch (conv) {
        case L's':
        case L'S': {
            // %s is narrow only with h and %S only without l or w: "%hs" and "%S" read a char*,
            // "%s", "%ls" and "%lS" a wchar_t*.
            const bool narrow = conv == L'S' ? !wideText : narrowText;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                // A null string pointer prints as "(null)", padded like any other text.
                appendPadded(out, s ? widenAnsi(s, -1) : std::wstring(L"(null)"), left, width, precision);
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                appendPadded(out, s ? std::wstring(s) : std::wstring(L"(null)"), left, width, precision);
            }
            break;
        }
        case L'c':
        case L'C': {
            const bool narrow = conv == L'C' ? !wideText : narrowText;
            const int c = va_arg(ap, int);
            std::wstring text;
            if (narrow) {
                const char ch = static_cast<char>(c);
                text = widenAnsi(&ch, 1);
            } else {
                text = std::wstring(1, static_cast<wchar_t>(c));
            }
            appendPadded(out, text, left, width, -1);
            break;
        }
        case L'd':
        case L'i':
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            const bool isSigned = conv == L'd' || conv == L'i';
            const char c = static_cast<char>(conv);
            switch (len) {
            case Len::ll:
            case Len::j:
                if (isSigned) appendNumber(out, spec + "ll" + c, va_arg(ap, long long));
                else appendNumber(out, spec + "ll" + c, va_arg(ap, unsigned long long));
                break;
            case Len::z:
            case Len::t:
                if (isSigned) appendNumber(out, spec + "zd", va_arg(ap, std::ptrdiff_t));
                else appendNumber(out, spec + "z" + c, va_arg(ap, size_t));
                break;
            // The value read as long is cut to 32 bits before formatting, so 2^32 + 1 prints as 1.
            case Len::l:
                // long is 32 bits on Windows.
                if (isSigned) appendNumber(out, spec + c, static_cast<int>(va_arg(ap, long)));
                else appendNumber(out, spec + c, static_cast<unsigned>(va_arg(ap, unsigned long)));
                break;
            case Len::h:
                // Short arguments arrive as int; the "h" in the spec lets snprintf narrow them, so
                // 65537 with %hd prints 1.
                if (isSigned) appendNumber(out, spec + "h" + c, va_arg(ap, int));
                else appendNumber(out, spec + "h" + c, va_arg(ap, unsigned));
                break;
            case Len::hh:
                if (isSigned) appendNumber(out, spec + "hh" + c, va_arg(ap, int));
                else appendNumber(out, spec + "hh" + c, va_arg(ap, unsigned));
                break;
            default:
                if (isSigned) appendNumber(out, spec + c, va_arg(ap, int));
                else appendNumber(out, spec + c, va_arg(ap, unsigned));
            }
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            // Without L a float argument has already been promoted to double by the variable
            // arguments.
            if (len == Len::L)
                appendNumber(out, spec + "L" + static_cast<char>(conv), va_arg(ap, long double));
            else
                appendNumber(out, spec + static_cast<char>(conv), va_arg(ap, double));
            break;
        case L'p':
            // %p ignores flags, width and precision and always prints 16 upper-case hex digits: a
            // pointer 0x1234 gives "0000000000001234".
            appendNumber(out, std::string("%016llX"),
                         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(ap, void*))));
            break;
        default:
            // Unknown conversions are copied as they stand; "%n" writes nothing.
            if (conv == L'n') {
                (void)va_arg(ap, void*);
            } else {
                // Any other conversion, e.g. "%y", is written back as '%' and the letter; its
                // flags, width and precision are lost and no argument is read.
                out += L'%';
                out += conv;
            }
        }
    }
    va_end(ap);
    return out;
}

} // namespace winsim

// Returns the count of characters written without the terminator, or -1 for a missing buffer or
// format, a zero capacity or text that does not fit.
int vswprintf_s(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args)
{
    if (!buffer || capacity == 0 || !format)
        return -1;
    const std::wstring text = winsim::formatWide(format, args);
    // The text needs one more slot for its terminator: capacity 4 holds "abc" but not "abcd", and
    // a call that does not fit leaves an empty string.
    if (text.size() + 1 > capacity) {
        buffer[0] = L'\0';
        return -1;
    }
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int swprintf_s(wchar_t* buffer, size_t capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, capacity, format, args);
    va_end(args);
    return n;
}
