// A value of a render content's field: nothing, a bool, an integer, a number or a text.
#pragma once

#include <variant>

#include "opennurbs.h"

class CRhRdkVariant {
public:
    CRhRdkVariant() = default;
    CRhRdkVariant(bool value) : m_value(value) {}
    CRhRdkVariant(int value) : m_value(value) {}
    CRhRdkVariant(double value) : m_value(value) {}
    CRhRdkVariant(const wchar_t* value) : m_value(ON_wString(value)) {}
    CRhRdkVariant(const ON_wString& value) : m_value(value) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // Numbers convert to bool as "not zero"; a text is true when it reads "true" or "1".
    bool AsBool() const;
    int AsInteger() const;
    double AsDouble() const;
    ON_wString AsString() const;

    bool operator==(const CRhRdkVariant&) const = default;

private:
    std::variant<std::monostate, bool, int, double, ON_wString> m_value;
};
