/*
 * Plug-in objects announce themselves to the host when constructed. Their folder and file name are
 * read back from the file the host recorded for them.
 */
#include "rhinoSdkPlugIn.h"

#include "rhinoHost/RhinoHost.h"

CRhinoPlugIn::CRhinoPlugIn() { rhinohost::registerPlugInObject(this); }

CRhinoPlugIn::~CRhinoPlugIn() { rhinohost::unregisterPlugInObject(this); }

const wchar_t* CRhinoPlugIn::PlugInDescription() const { return L""; }

BOOL CRhinoPlugIn::OnLoadPlugIn() { return TRUE; }

void CRhinoPlugIn::OnUnloadPlugIn() {}

bool CRhinoPlugIn::GetPlugInFolder(ON_wString& folder) const
{
    const std::filesystem::path file = rhinohost::plugInFile(this);
    // The UTF-8 path is passed as char text so ON_wString decodes it. With no recorded file, the
    // text is empty and the result is false.
    folder = ON_wString(reinterpret_cast<const char*>(file.parent_path().u8string().c_str()));
    return !file.empty();
}

bool CRhinoPlugIn::GetPlugInFileName(ON_wString& fileName) const
{
    const std::filesystem::path file = rhinohost::plugInFile(this);
    fileName = ON_wString(reinterpret_cast<const char*>(file.u8string().c_str()));
    return !file.empty();
}
