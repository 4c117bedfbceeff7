#include "q7PlugInAccess.h"

#include "common/stdpaths.h"
#include "rhinoSdkPlugIn.h"

namespace {
CRhinoPlugIn* thePlugIn = nullptr;
}

void setPlugInInstance(CRhinoPlugIn* plugIn) { thePlugIn = plugIn; }

CRhinoPlugIn* plugInInstance() { return thePlugIn; }

std::wstring getPlugInFolderPath()
{
    // No folder before the plug-in object is set, as for a plug-in Rhino does not know.
    const CRhinoPlugIn* plugIn = plugInInstance();
    if (!plugIn)
        return {};
    ON_wString folder;
    plugIn->GetPlugInFolder(folder);
    return std::wstring(folder.Array());
}

std::wstring getPlugInParentFolderPath()
{
    return stdpaths::toWide(stdpaths::fromWide(getPlugInFolderPath()).parent_path().parent_path());
}
