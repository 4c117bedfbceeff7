/*
 * Converts between wide and UTF-8 text through the Win32 conversion calls, and defines the shared
 * empty wide string.
 */
#include "opennurbs_string.h"

#include "windows.h"
#include "winSim.h"

const ON_wString ON_wString::EmptyString;

ON_String::ON_String(const ON_wString& text)
{
    if (text.IsEmpty())
        return;
    // Passing the length leaves out the terminator, so the result holds exactly the converted
    // bytes. A failed conversion leaves the string empty.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.Array(), text.Length(), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return;
    m_s.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text.Array(), text.Length(), m_s.data(), n, nullptr, nullptr);
}

ON_wString::ON_wString(const char* utf8)
{
    if (!utf8 || !*utf8)
        return;
    // A length of -1 counts the terminator, so n includes it and pop_back removes it. An n of 1
    // means empty text.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1)
        return;
    m_s.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, m_s.data(), n);
    m_s.pop_back();
}

bool ON_wString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    m_s = winsim::formatWide(format, args);
    va_end(args);
    return true;
}
