#include "q7PlugInAccess.h"

#include "common/stdpaths.h"
#include "plugin/Q7TidelinkPlugin.h"

namespace {
CQ7TidelinkPlugIn* thePlugIn = nullptr;
}

void setPlugInInstance(CQ7TidelinkPlugIn* plugIn) { thePlugIn = plugIn; }

CQ7TidelinkPlugIn* plugInInstance() { return thePlugIn; }

std::wstring getPlugInFolderPath()
{
    // No folder before the plug-in object is set, as for a plug-in Rhino does not know.
    const CQ7TidelinkPlugIn* plugIn = plugInInstance();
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
