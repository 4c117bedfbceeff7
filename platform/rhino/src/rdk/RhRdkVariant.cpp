/*
 * Converts the held bool, int, double or string to another type, with AsDouble as the shared
 * fallback for numeric reads.
 */
#include "RhRdkVariant.h"

#include <cwchar>

bool CRhRdkVariant::AsBool() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b;
    if (const ON_wString* s = std::get_if<ON_wString>(&m_value))
        return s->str() == L"true" || s->str() == L"1";
    return AsDouble() != 0.0;
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
int CRhRdkVariant::AsInteger() const { return static_cast<int>(AsDouble()); }

double CRhRdkVariant::AsDouble() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b ? 1.0 : 0.0;
    if (const int* i = std::get_if<int>(&m_value))
        return *i;
    if (const double* d = std::get_if<double>(&m_value))
        return *d;
    if (const ON_wString* s = std::get_if<ON_wString>(&m_value))
        return std::wcstod(s->Array(), nullptr);
    return 0.0;
}

ON_wString CRhRdkVariant::AsString() const
{
    if (const ON_wString* s = std::get_if<ON_wString>(&m_value))
        return *s;
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b ? L"true" : L"false";
    if (const int* i = std::get_if<int>(&m_value))
        return std::to_wstring(*i);
    // to_wstring writes six decimals, so 0.5 becomes "0.500000".
    if (const double* d = std::get_if<double>(&m_value))
        return std::to_wstring(*d);
    return ON_wString();
}
