// A reference to a file outside the model, such as a texture's image.
#pragma once

#include "opennurbs_string.h"

class ON_FileReference {
public:
    ON_FileReference() = default;
    explicit ON_FileReference(const wchar_t* fullPath) : m_fullPath(fullPath) {}

    // The path as it was recorded; empty when unset.
    const ON_wString& FullPath() const { return m_fullPath; }
    void SetFullPath(const wchar_t* fullPath) { m_fullPath = ON_wString(fullPath); }
    bool IsSet() const { return !m_fullPath.IsEmpty(); }

private:
    ON_wString m_fullPath;
};
