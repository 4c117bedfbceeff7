// File helpers.
#pragma once

class CRhinoFileUtilities {
public:
    // True when the path names an existing regular file (folders do not count).
    static bool FileExists(const wchar_t* path);
};
