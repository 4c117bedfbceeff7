// The named fields of a render content, in the order they were added.
#pragma once

#include <vector>

#include "RhRdkContentField.h"

class CRhRdkContentFields {
public:
    // Null when the content has no field of that name.
    const CRhRdkContentField* FindField(const wchar_t* internalName) const;
    // Sets the field's value, adding the field when it is new.
    void SetValue(const wchar_t* internalName, const CRhRdkVariant& value);
    int Count() const { return static_cast<int>(m_fields.size()); }
    const CRhRdkContentField& Field(int index) const { return m_fields[static_cast<size_t>(index)]; }

private:
    std::vector<CRhRdkContentField> m_fields;
};
