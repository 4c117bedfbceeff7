// One named field of a render content, such as "use-alpha-channel".
#pragma once

#include "RhRdkVariant.h"

class CRhRdkContentField {
public:
    CRhRdkContentField(const wchar_t* internalName, const CRhRdkVariant& value)
        : m_name(internalName), m_value(value)
    {
    }

    const ON_wString& InternalName() const { return m_name; }
    const CRhRdkVariant& Value() const { return m_value; }
    void SetValue(const CRhRdkVariant& value) { m_value = value; }

private:
    ON_wString m_name;
    CRhRdkVariant m_value;
};
