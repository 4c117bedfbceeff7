// A Rhino document.
#pragma once

#include "opennurbs.h"

class CRhinoDoc {
public:
    CRhinoDoc();
    virtual ~CRhinoDoc();
    CRhinoDoc(const CRhinoDoc&) = delete;
    CRhinoDoc& operator=(const CRhinoDoc&) = delete;

    unsigned int RuntimeSerialNumber() const { return m_serialNumber; }

    // Full path of the document's file; empty while it has never been saved.
    const wchar_t* GetPathName() const { return m_pathName.Array(); }
    void SetPathName(const wchar_t* path) { m_pathName = path; }

private:
    unsigned int m_serialNumber;
    ON_wString m_pathName;
};
