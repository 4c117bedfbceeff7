/*
 * Formats the stored UUID as lowercase hex text in 8-4-4-4-12 groups, optionally braced or cut
 * short.
 */
#include "RhRdkUuid.h"

#include <cwchar>

ON_wString CRhRdkUuid::String(int length) const
{
    wchar_t text[40];
    std::swprintf(text, 40, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(m_uuid.Data1),
                  static_cast<unsigned>(m_uuid.Data2), static_cast<unsigned>(m_uuid.Data3), m_uuid.Data4[0],
                  m_uuid.Data4[1], m_uuid.Data4[2], m_uuid.Data4[3], m_uuid.Data4[4], m_uuid.Data4[5],
                  m_uuid.Data4[6], m_uuid.Data4[7]);
    std::wstring s(text);
    // A length of 38 wraps the 36 characters in braces. Any other length cuts the text, so 36 or
    // more gives it whole and a negative length gives empty text.
    if (length == 38)
        return ON_wString(L"{" + s + L"}");
    if (length < 0)
        length = 0;
    return ON_wString(s.substr(0, static_cast<size_t>(length)));
}
