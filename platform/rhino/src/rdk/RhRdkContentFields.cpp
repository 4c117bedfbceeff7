/*
 * Looks up fields by internal name with a linear scan. SetValue updates the first field with that
 * name or appends a new one, so names added through it stay unique.
 */
#include "RhRdkContentFields.h"

const CRhRdkContentField* CRhRdkContentFields::FindField(const wchar_t* internalName) const
{
    for (const CRhRdkContentField& field : m_fields)
        if (field.InternalName() == internalName)
            return &field;
    return nullptr;
}

void CRhRdkContentFields::SetValue(const wchar_t* internalName, const CRhRdkVariant& value)
{
    for (CRhRdkContentField& field : m_fields)
        if (field.InternalName() == internalName) {
            field.SetValue(value);
            return;
        }
    m_fields.emplace_back(internalName, value);
}
